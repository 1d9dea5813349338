// Which files a conversion reads and which PNGs it writes, decided before
// any is converted. Names stay as the file system holds them.
#pragma once

#include "files.h"
#include "formats.h"

#include <optional>
#include <string>
#include <vector>

namespace convert {

// `name` with its ending replaced by ".png" when it is a screen file's
// under `formats` (screen::IsScreenEnding: ".scr" in any case, and with
// Formats::All every ending of the table of kinds) or a game file's; any
// other name gets ".png" added.
files::NativeString PngName(files::NativeView name, screen::Formats formats);
// The same into `png`, whose memory is reused.
void PngName(files::NativeView name, screen::Formats formats, files::NativeString& png);

struct Job {
    files::NativeString input;
    files::NativeString output;
    bool listed = false;  // found in a folder's listing: skipped if it is a folder itself
};

// Something that went wrong with one file: its name and the reason.
struct Failure {
    files::NativeString path;
    std::string reason;
};

struct Request {
    std::vector<files::NativeString> inputs;  // files and folders
    std::optional<files::NativeString> output;  // -o: a folder, or a file for a single file
    bool recursive = false;
    screen::Formats formats = screen::Formats::Screen;  // which entries are screen files, and their PNGs' names
};

struct Plan {
    std::vector<Job> jobs;
    std::vector<Failure> failures;  // inputs already known to fail
};

// A FILE input converts to its PNG beside it, a FOLDER's screen files under
// the request's formats (as the window lists them, hidden ones too; folders
// among them are skipped)
// to theirs, and with `recursive` those of every folder below, not
// following links to folders. With an output folder each PNG goes there
// instead, at the same place under it as below the input folder; the
// folders are made when the jobs run. Two inputs with one output (however
// the paths are spelt) fail, and so does each folder that cannot be read
// whole, with the system's reason. Once `progress` is cancelled (a stop
// signal's handler may do it) it stops soon, with part of the plan.
Plan MakePlan(const Request& request, files::ListingProgress* progress = nullptr);

// The folders that `jobs` write into, made if missing, and cleared of the
// temporary files that a killed run left in them. Jobs whose folder cannot
// be made are moved to `failures`.
void MakeOutputFolders(std::vector<Job>& jobs, std::vector<Failure>& failures);

}  // namespace convert
