/*
 * Turns a caught exception into the FileProblem a run reports, by rethrowing it so that the
 * handlers pick the kind and the wording.
 */
#include "errors.h"
#include "tree_run.h"

#include <cerrno>
#include <new>

namespace halvorin {
namespace fs = std::filesystem;

FileProblem ProblemOf(const fs::path& input, const std::exception_ptr& error,
                      const Command& command, const Command* product) {
    FileProblem p;
    p.path = input;
    if (product) p.product = product->id;
    try {
        // The pointer must not be null. Specific handlers stand before std::exception, which would
        // otherwise take bad_alloc too; the last three leave problem at Other.
        std::rethrow_exception(error);
    } catch (const TooLargeError& e) {
        p.problem = Problem::TooLarge;
        p.detail = e.reason();
    } catch (const IoError& e) {
        p.error = e.error();
        // With input a.img, a failed read of a.lbl gives MissingCompanion on ENOENT but CannotRead
        // on EACCES, and the detail starts with "a.lbl: ".
        const bool other = e.path() != input;
        if (e.direction() == IoDirection::Write)
            p.problem = Problem::CannotWrite;
        else if (other && e.error() == ENOENT)
            p.problem = Problem::MissingCompanion;
        else
            p.problem = Problem::CannotRead;
        p.detail = other ? e.path().filename().string() + ": " + e.reason() : e.reason();
    } catch (const DecodeError& e) {
        p.problem = command.decompress ? Problem::DecompressionFailed : Problem::NoImage;
        p.detail = e.reason();
    } catch (const LabelValueError& e) {
        p.problem = command.decompress ? Problem::DecompressionFailed : Problem::NoImage;
        p.detail = e.what();
    } catch (const std::bad_alloc&) {
        p.detail = "not enough memory";
    } catch (const std::exception& e) {
        p.detail = e.what();
    } catch (...) {
        p.detail = "unknown error";
    }
    return p;
}

} // namespace halvorin
