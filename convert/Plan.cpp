#include "Plan.h"

#include "QuotedName.h"
#include "formats.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <string_view>

namespace convert {

namespace {

using files::NativeString;
using files::NativeView;

// One spelling for every way of naming the same place: absolute, without
// "." steps or doubled separators ("d//a.png", "./d/a.png" and "d/a.png"
// name one file). ".." stays: through a link to a folder it leads
// elsewhere.
NativeString SamePlace(const NativeString& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return path;
    std::filesystem::path place;
    for (const std::filesystem::path& step : absolute)
        if (!step.empty() && step != ".")
            place /= step;
    return place.native();
}

// The place of every PNG in `folder` in one spelling: SamePlace of the
// folder, worked out once, then the PNG's name.
class PlacesIn {
public:
    explicit PlacesIn(NativeView folder)
    {
        const NativeString standIn = files::FromText(QStringLiteral("x"));
        place_ = SamePlace(files::Join(folder, standIn));
        prefix_ = place_.size() - standIn.size();
    }

    NativeView Of(NativeView name)
    {
        place_.resize(prefix_);
        return place_.append(name);
    }

private:
    NativeString place_;  // the last place asked for
    std::size_t prefix_;
};

class Planner {
public:
    Planner(const Request& request, Plan& plan, files::ListingProgress* progress)
        : request_(request), plan_(plan), progress_(progress)
    {
    }

    bool Stopped() const { return progress_ && progress_->cancelled.load(std::memory_order_relaxed); }

    void AddFile(const NativeString& path, const NativeString& outputFolder)
    {
        const files::FolderAndName parts = files::SplitPath(path);
        const NativeString png = PngName(parts.name, request_.formats);
        AddJob({path, files::Join(outputFolder.empty() ? parts.folder : outputFolder, png)});
    }

    void AddJob(Job job)
    {
        const NativeString place = SamePlace(job.output);
        AddJob(std::move(job), place);
    }

    // The screen files of `folder`, their PNGs in `outputFolder` (empty:
    // beside them), and below with --recursive.
    void AddFolder(const NativeString& folder, const NativeString& outputFolder)
    {
        std::string failure;
        const files::NameList names = files::FindScreenFiles(folder, progress_, request_.formats, &failure);
        if (Stopped())
            return;
        if (!failure.empty()) {
            plan_.failures.push_back({folder, "cannot read the folder: " + failure});
            if (names.Size() == 0)
                return;
        }
        const NativeString& pngFolder = outputFolder.empty() ? folder : outputFolder;
        PlacesIn places(pngFolder);
        plan_.jobs.reserve(plan_.jobs.size() + names.Size());
        places_.reserve(places_.size() + names.Size());
        NativeString png;
        for (std::size_t i = 0; i < names.Size(); ++i) {
            if ((i & 1023) == 0 && Stopped())
                return;
            // Whether an entry is a folder is asked only when it matters
            // (its PNG's name taken twice) and when it is read: a stat for
            // each entry would cost more than the listing.
            PngName(names[i], request_.formats, png);
            AddJob({files::Join(folder, names[i]), files::Join(pngFolder, png), true}, places.Of(png));
        }
        if (!request_.recursive)
            return;
        std::vector<NativeString> subfolders;
        const std::string subfolderFailure =
            files::ForEachSubfolder(folder, [&](NativeView name) { subfolders.emplace_back(name); });
        if (!subfolderFailure.empty() && failure.empty())
            plan_.failures.push_back({folder, "cannot read the folder: " + subfolderFailure});
        std::sort(subfolders.begin(), subfolders.end());
        for (const NativeString& name : subfolders) {
            if (Stopped())
                return;
            AddFolder(files::Join(folder, name), outputFolder.empty() ? NativeString() : files::Join(outputFolder, name));
        }
    }

    // Of jobs that write the same PNG, a folder that a listing found gives
    // way; of the others the first is kept and each later one fails.
    // Done once all are known: sorting the places' hashes costs far less
    // than a table of places looked up for each job.
    void DropSharedOutputs()
    {
        std::sort(places_.begin(), places_.end());
        std::vector<bool> dropped(plan_.jobs.size());
        std::vector<std::size_t> failed;
        for (auto run = places_.begin(); run != places_.end();) {
            const auto end = std::find_if(run, places_.end(), [&](const Place& p) { return p.hash != run->hash; });
            if (end - run > 1)
                DropShared({run, end}, dropped, failed);
            run = end;
        }
        if (failed.empty() && std::find(dropped.begin(), dropped.end(), true) == dropped.end())
            return;
        std::sort(failed.begin(), failed.end());
        for (const std::size_t index : failed) {
            const Job& job = plan_.jobs[index];
            plan_.failures.push_back({job.input, "writes the same PNG as another input: " + QuotedPath(job.output)});
        }
        std::size_t index = 0;
        std::erase_if(plan_.jobs, [&](const Job&) { return dropped[index++]; });
    }

private:
    struct Place {
        std::size_t hash;
        std::size_t job;
        auto operator<=>(const Place&) const = default;
    };

    static bool IsListedFolder(const Job& job)
    {
        return job.listed && files::KindOf(job.input) == files::EntryKind::Folder;
    }

    // Jobs whose places share a hash, in the order they were added.
    void DropShared(std::span<const Place> sharing, std::vector<bool>& dropped, std::vector<std::size_t>& failed)
    {
        std::vector<std::pair<NativeString, std::size_t>> places;  // by place, then order
        for (const Place& place : sharing)
            places.emplace_back(SamePlace(plan_.jobs[place.job].output), place.job);
        std::stable_sort(places.begin(), places.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto run = places.begin(); run != places.end();) {
            const auto end = std::find_if(run, places.end(), [&](const auto& p) { return p.first != run->first; });
            bool kept = false;
            for (auto job = run; job != end; ++job) {
                if (end - run > 1 && IsListedFolder(plan_.jobs[job->second]))
                    dropped[job->second] = true;
                else if (std::exchange(kept, true)) {
                    dropped[job->second] = true;
                    failed.push_back(job->second);
                }
            }
            run = end;
        }
    }

    void AddJob(Job job, NativeView place)
    {
        places_.push_back({std::hash<NativeView>{}(place), plan_.jobs.size()});
        plan_.jobs.push_back(std::move(job));
    }

    const Request& request_;
    Plan& plan_;
    files::ListingProgress* progress_;
    std::vector<Place> places_;  // each job's PNG's place, as its hash
};

}  // namespace

void PngName(NativeView name, screen::Formats formats, NativeString& png)
{
    static const NativeString kPng = files::FromText(QStringLiteral(".png"));
    png.assign(name);
    // A named game file is read as one whatever the formats: it loses its ending too.
    if (files::IsScreenFileName(name, formats) || screen::GameKind(screen::EndingOf(name)) != nullptr)
        png.resize(png.size() - screen::EndingOf(name).size() - 1);  // and its dot
    png.append(kPng);
}

NativeString PngName(NativeView name, screen::Formats formats)
{
    NativeString png;
    PngName(name, formats, png);
    return png;
}

Plan MakePlan(const Request& request, files::ListingProgress* progress)
{
    Plan plan;
    Planner planner(request, plan, progress);
    const auto isFolder = [](const NativeString& path) { return files::KindOf(path) == files::EntryKind::Folder; };

    // -o names a file only for a single input that is not a folder, and
    // only when it is not a folder itself.
    NativeString outputFolder;
    if (request.output) {
        const NativeString& output = *request.output;
        const bool single = request.inputs.size() == 1 && !isFolder(request.inputs.front());
        if (single && !isFolder(output) && !files::EndsWithSeparator(output)) {
            planner.AddJob({request.inputs.front(), output});
            return plan;  // one job: nothing to share its PNG with
        }
        outputFolder = output;
    }
    for (const NativeString& input : request.inputs) {
        if (planner.Stopped())
            break;
        if (isFolder(input))
            planner.AddFolder(input, outputFolder);
        else
            planner.AddFile(input, outputFolder);
    }
    planner.DropSharedOutputs();
    return plan;
}

void MakeOutputFolders(std::vector<Job>& jobs, std::vector<Failure>& failures)
{
    std::map<NativeString, bool> made;  // folder -> whether it exists now
    const bool* folderMade = nullptr;  // the last job's folder's; most jobs share it
    NativeString lastFolder;
    std::erase_if(jobs, [&](const Job& job) {
        NativeString folder = files::SplitPath(job.output).folder;
        if (folderMade && folder == lastFolder)
            return !*folderMade;
        auto [where, isNew] = made.try_emplace(folder, true);
        if (isNew) {
            try {
                files::MakeFolders(folder);
                files::ClearStaleTemporaries(folder);
            } catch (const files::EFCreateError& error) {
                where->second = false;
                failures.push_back({folder, "cannot make the folder: " + error.reason()});
            }
        }
        folderMade = &where->second;
        lastFolder = std::move(folder);
        return !*folderMade;
    });
}

}  // namespace convert
