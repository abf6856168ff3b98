#include "run.h"

#include "bitmap.h"
#include "brightness.h"
#include "find_files.h"
#include "folder_names.h"
#include "names.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

struct Format {
    std::uint8_t code;
    bool RunOptions::*enabled;
};
// Always tried in this order; at most one new picture per file and run.
constexpr std::array<Format, 3> kFormats{{
    {kFormatJpg, &RunOptions::jpg},
    {kFormatGif, &RunOptions::gif},
    {kFormatPng, &RunOptions::png},
}};

void PrepareBitmap(const Command& command, Bitmap& bitmap) {
    if (command.preparation == Preparation::Colour) {
        bitmap.reset(bitmap.width(), bitmap.height(), PixelFormat::Rgb24);
        return;
    }
    SetGreyPalette(bitmap);
    if (command.fixedWidth > 0 && command.fixedHeight > 0)
        bitmap.reset(command.fixedWidth, command.fixedHeight);
}

// One worker's own buffers; nothing of them is shared.
struct Worker {
    RawData raw;
    Bitmap bitmap{800, 800, PixelFormat::Rgb24};
    BrightnessRange range;
    CompanionBuffers companions;
};

class TreeRun {
  public:
    TreeRun(const Command& command, std::vector<fs::path> files, RunControl& control,
            RunObserver& observer)
        : command_(command), files_(std::move(files)), control_(control), observer_(observer) {}

    void run(unsigned jobs) {
        jobs = std::clamp<unsigned>(jobs, 1,
                                    static_cast<unsigned>(std::max<std::size_t>(files_.size(), 1)));
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < jobs; ++i) threads.emplace_back([this] { work(); });
        work();
        for (std::thread& t : threads) t.join();
    }

    RunSummary summary() const {
        RunSummary s;
        s.files = files_.size();
        s.pictures = pictures_;
        s.failed = failed_;
        return s;
    }

  private:
    void work() {
        Worker worker;
        PrepareBitmap(command_, worker.bitmap);
        for (;;) {
            if (!control_.waitWhilePaused()) return;
            const std::size_t index = next_++;
            if (index >= files_.size()) return;
            convertOne(worker, index);
            observer_.progress(++done_, files_.size());
        }
    }

    void convertOne(Worker& worker, std::size_t index) {
        const fs::path& input = files_[index];
        if (command_.nameFilter && !command_.nameFilter(input)) return;
        observer_.caption(input.string() + " (" + std::to_string(index + 1) + " von " +
                          std::to_string(files_.size()) + ")");
        try {
            const RunOptions options = control_.options();
            const bool written = writePictures(worker, input, options);
            if (written && options.deleteRaw) deleteRaw(input);
        } catch (const std::exception& e) {
            ++failed_;
            observer_.fileFailed(input, e.what());
        }
    }

    // At most one new picture per file and run: the first format that is on and whose
    // picture does not exist yet (a yes/no decoder may pass a format on to the next).
    bool writePictures(Worker& worker, const fs::path& input, const RunOptions& options) {
        const fs::path base = command_.outputBase ? command_.outputBase(input) : input;
        for (const Format& format : kFormats) {
            if (!(options.*format.enabled)) continue;
            const auto ext = FormatExtension(format.code);
            if (command_.skipPathsContainingExtension &&
                input.string().find(ext) != std::string::npos)
                continue;
            // A command's own output base is used whole: a dot in it is not an extension.
            const fs::path name = command_.outputBase ? fs::path(base.string() + std::string(ext))
                                                      : ReplaceExtension(input, ext);
            if (pictureExists(name)) continue;
            if (!decode(worker, input, base, options)) continue;
            // Flushed only where the raw file goes next: otherwise a flush per picture
            // costs more than decoding and encoding it.
            const fs::path picture =
                SavePicture(worker.bitmap, name, format.code, command_.gifReduction,
                            options.deleteRaw ? Flush::Yes : Flush::No);
            ++pictures_;
            recordPicture(picture);
            observer_.pictureWritten(picture, worker.bitmap);
            return true;
        }
        return false;
    }

    // False when a yes/no decoder says there is nothing to write.
    bool decode(Worker& worker, const fs::path& input, const fs::path& base,
                const RunOptions& options) {
        DecodeContext context{worker.raw,      worker.bitmap, worker.range,
                              options.stretch, base,          &worker.companions};
        const int result = command_.decode(input, context).rows;
        switch (command_.result) {
        case ResultUse::Height:
            worker.bitmap.setHeight(std::clamp(result, 0, worker.bitmap.height()));
            break;
        case ResultUse::WriteWhenTrue:
            return result != 0;
        case ResultUse::Ignored:
            break;
        }
        return true;
    }

    // Existence tests read each folder's names once, not once per missing picture.
    bool pictureExists(const fs::path& picture) {
        std::lock_guard lock(namesMutex_);
        return names_.contains(picture);
    }
    void recordPicture(const fs::path& picture) {
        std::lock_guard lock(namesMutex_);
        names_.add(picture);
    }

    void deleteRaw(const fs::path& input) {
        std::error_code ec;
        fs::remove(input, ec); // a file that cannot be deleted stays; the picture is written
        for (const std::string& ext : command_.alsoDelete)
            RemoveNoCase(ReplaceExtension(input, ext));
    }

    const Command& command_;
    const std::vector<fs::path> files_;
    RunControl& control_;
    RunObserver& observer_;
    std::mutex namesMutex_;
    FolderNames names_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> pictures_{0};
    std::atomic<std::size_t> failed_{0};
};

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

RunSummary ConvertTree(const Command& command, const fs::path& start, const RunSettings& settings,
                       RunControl& control, RunObserver& observer) {
    control.reset();
    if (command.deletesRunScript && !settings.settingsRunScript.empty()) {
        std::error_code ec;
        fs::remove(settings.settingsRunScript, ec);
    }
    observer.caption(command.searchCaption);
    std::vector<fs::path> files;
    for (const std::string& mask : command.masks) FindFiles(start, mask, files);
    observer.progress(0, files.size());

    TreeRun run(command, std::move(files), control, observer);
    run.run(settings.jobs != 0 ? settings.jobs : DefaultJobs());
    RunSummary summary = run.summary();
    summary.cancelled = control.cancelled();
    observer.caption(summary.cancelled ? kCaptionCancelled : kCaptionDone);
    return summary;
}

} // namespace halvorin
