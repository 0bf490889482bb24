// The diagnostic reporter: carries diagnostic events (run events and health events) to the
// diagnostics service in the background, one post per event, without ever holding up the
// thread that hands them over.
//
//   DiagnosticReporter reporter(installation_id, transport, {.version = build::VERSION});
//   reporter.submit_for(event);   // true: queued; false: closed, or full (dropped + 1)
//   QueueStats stats = reporter.queue_stats();   // {depth, dropped}: the monitor's snapshots
//   reporter.close();             // queue emptied, sender ends; again: nothing more
//
// One sender thread, started by the constructor, takes the events out in order and posts each
// through the transport, at most 3 tries 10 s apart; a permission or value error ends an event at
// once. No failure of a post reaches a caller, the user or a log. Nothing waits for the sender: the
// end of the process abandons it (it only posts, and has nothing of its own to save).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/json.h"
#include "health/event_flag.h"
#include "health/monitor.h"

namespace varn {

// Posts one request: the action name and the body. Returning normally means the service took
// it; PermissionError or ValueError means it never will (the event is not tried again); any
// other exception means it may succeed later.
using Transport = std::function<void(std::string_view action, const Json& body)>;

inline constexpr std::size_t kDiagnosticQueueSize = 128;
inline constexpr int kDiagnosticTries = 3;

struct ReporterOptions {
  std::string version;         // the program's release version, posted with every event
  bool start_worker = true;    // false: no sender; queued events stay until close
  double poll_seconds = 0.25;  // the sender's longest wait for an event
  double retry_seconds = 10;   // the wait after a failed try before the next
};

class DiagnosticReporter {
 public:
  DiagnosticReporter(std::string installation, Transport transport, ReporterOptions options = {});
  // Closes the reporter (the sender ends on its own a moment later).
  ~DiagnosticReporter();
  DiagnosticReporter(const DiagnosticReporter&) = delete;
  DiagnosticReporter& operator=(const DiagnosticReporter&) = delete;

  // Offers one event, handed over for good. True when queued; false when closed (not counted)
  // or when 128 events are waiting (dropped grows by one). Waits only for the submission lock;
  // never throws (an event that cannot be stored for lack of memory is refused, not counted).
  bool submit_for(Json event) noexcept;
  bool submit(Json event) noexcept { return submit_for(std::move(event)); }

  // Sets closed (a wait between tries ends at once; a waiting sender notices within one poll),
  // then empties the queue. A post under way runs to its end; no post follows. Any thread; again
  // has no effect.
  void close() noexcept;

  // Read without the submission lock: may be one step old.
  std::size_t queued() const noexcept;
  std::int64_t dropped() const noexcept;
  QueueStats queue_stats() const noexcept;

  // The envelope of one post: installation, version, and a list of exactly the one event.
  static Json envelope(const std::string& installation, const std::string& version,
                       const Json& event);

 private:
  struct Shared;
  static void worker(const std::shared_ptr<Shared>& shared);
  // Shared with the sender thread, which may outlive the reporter object by one poll.
  std::shared_ptr<Shared> shared_;
};

}  // namespace varn
