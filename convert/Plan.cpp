#include "Plan.h"

#include "QuotedName.h"
#include "formats.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <map>
#include <set>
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

class Planner {
public:
    Planner(const Request& request, Plan& plan) : request_(request), plan_(plan) {}

    void AddFile(const NativeString& path, const NativeString& outputFolder)
    {
        const files::FolderAndName parts = files::SplitPath(path);
        const NativeString png = PngName(parts.name, request_.formats);
        AddJob(path, files::Join(outputFolder.empty() ? parts.folder : outputFolder, png));
    }

    void AddJob(const NativeString& input, const NativeString& output)
    {
        if (!outputs_.insert(SamePlace(output)).second) {
            plan_.failures.push_back({input, "writes the same PNG as another input: " + QuotedPath(output)});
            return;
        }
        plan_.jobs.push_back({input, output});
    }

    // The screen files of `folder`, their PNGs in `outputFolder` (empty:
    // beside them), and below with --recursive.
    void AddFolder(const NativeString& folder, const NativeString& outputFolder)
    {
        std::string failure;
        const files::NameList names = files::FindScreenFiles(folder, nullptr, request_.formats, &failure);
        if (!failure.empty()) {
            plan_.failures.push_back({folder, "cannot read the folder: " + failure});
            if (names.Size() == 0)
                return;
        }
        for (std::size_t i = 0; i < names.Size(); ++i) {
            const NativeString path = files::Join(folder, names[i]);
            if (files::KindOf(path) != files::EntryKind::Folder)
                AddJob(path,
                       files::Join(outputFolder.empty() ? folder : outputFolder, PngName(names[i], request_.formats)));
        }
        if (!request_.recursive)
            return;
        std::vector<NativeString> subfolders;
        const std::string subfolderFailure =
            files::ForEachSubfolder(folder, [&](NativeView name) { subfolders.emplace_back(name); });
        if (!subfolderFailure.empty() && failure.empty())
            plan_.failures.push_back({folder, "cannot read the folder: " + subfolderFailure});
        std::sort(subfolders.begin(), subfolders.end());
        for (const NativeString& name : subfolders)
            AddFolder(files::Join(folder, name), outputFolder.empty() ? NativeString() : files::Join(outputFolder, name));
    }

private:
    const Request& request_;
    Plan& plan_;
    std::set<NativeString> outputs_;
};

}  // namespace

NativeString PngName(NativeView name, screen::Formats formats)
{
    NativeString png(name);
    // A named game file is read as one whatever the formats: it loses its ending too.
    if (files::IsScreenFileName(name, formats) || screen::GameKind(screen::EndingOf(name)) != nullptr)
        png.resize(png.size() - screen::EndingOf(name).size() - 1);  // and its dot
    return png.append(files::FromText(QStringLiteral(".png")));
}

Plan MakePlan(const Request& request)
{
    Plan plan;
    Planner planner(request, plan);
    const auto isFolder = [](const NativeString& path) { return files::KindOf(path) == files::EntryKind::Folder; };

    // -o names a file only for a single input that is not a folder, and
    // only when it is not a folder itself.
    NativeString outputFolder;
    if (request.output) {
        const NativeString& output = *request.output;
        const bool single = request.inputs.size() == 1 && !isFolder(request.inputs.front());
        if (single && !isFolder(output) && !files::EndsWithSeparator(output)) {
            planner.AddJob(request.inputs.front(), output);
            return plan;
        }
        outputFolder = output;
    }
    for (const NativeString& input : request.inputs) {
        if (isFolder(input))
            planner.AddFolder(input, outputFolder);
        else
            planner.AddFile(input, outputFolder);
    }
    return plan;
}

void MakeOutputFolders(std::vector<Job>& jobs, std::vector<Failure>& failures)
{
    std::map<NativeString, bool> made;  // folder -> whether it exists now
    std::vector<Job> kept;
    kept.reserve(jobs.size());
    for (Job& job : jobs) {
        const NativeString folder = files::SplitPath(job.output).folder;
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
        if (where->second)
            kept.push_back(std::move(job));
    }
    jobs = std::move(kept);
}

}  // namespace convert
