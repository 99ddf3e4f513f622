// engine/engine_object.h: the engine object's rules: the numbering of its run folder, the modes it
// starts in, the order of its methods and how its shutdown ends the sessions, many at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// The name of the configuration file in CONFD.
inline constexpr std::string_view kConfigFileName = "config.ini";

/// The modes of a new engine: `operation` and `workflow` until the host sets them.
inline constexpr std::string_view kInitialOperation = "WLC & AP";
inline constexpr std::string_view kInitialWorkflow = "";

/// The text whose int() is the number of the run folder named `folder_name`: the name with every
/// "RUN" removed ("RUN2RUN3" gives "23"), or nullopt for a name that does not begin with "RUN"
/// (case-sensitive) and so is no run folder.
std::optional<std::string> run_number_text(std::string_view folder_name);

/// The number of a new run folder, given the numbers of those present as str(int()) writes them
/// (an optional "-", then digits without leading zeros): the largest plus one, or "1" when there
/// are none. Exact for numbers of any size.
std::string next_run_number(const std::vector<std::string>& numbers);

/// The run id and folder name of run `number` (decimal text): "RUN" followed by the number.
std::string run_id(std::string_view number);

/// The run ids a new run folder tries, one after another: the one after the run folders present
/// (next_run_number), then each following one, for when another engine took the name a moment
/// earlier or a file carries it.
class RunIds {
 public:
  explicit RunIds(const std::vector<std::string>& present) : number_(next_run_number(present)) {}
  /// The id to try next.
  std::string next();

 private:
  std::string number_;
};

/// How many threads a shutdown starts to end `sessions` sessions: none for one session or none
/// (it is ended on the caller's thread), otherwise one per session up to 32.
std::size_t session_ending_threads(std::size_t sessions);

/// The items of a shutdown handed out one at a time to the threads that end them, and the first
/// error of one, which the caller raises once every thread is done. Shared between threads.
class SharedWork {
 public:
  explicit SharedWork(std::size_t items) : items_(items) {}
  /// The index of the next item, or nullopt when every item has been handed out.
  std::optional<std::size_t> take();
  /// Keeps `error` when it is the first.
  void fail(std::exception_ptr error);
  /// The first error, or null.
  std::exception_ptr first_failure();

 private:
  const std::size_t items_;
  std::atomic<std::size_t> next_{0};
  std::mutex failure_lock_;
  std::exception_ptr failure_;
};

}  // namespace sweep
