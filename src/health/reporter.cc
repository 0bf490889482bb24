#include "health/reporter.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/error.h"
#include "health/process_info.h"

namespace varn {

struct DiagnosticReporter::Shared {
  Shared(std::string installation_, Transport transport_, ReporterOptions options_)
      : installation(std::move(installation_)),
        transport(std::move(transport_)),
        options(std::move(options_)) {}

  const std::string installation;
  const Transport transport;
  const ReporterOptions options;

  // The bounded queue, safe for concurrent use: its own mutex, apart from `lock`.
  std::mutex queue_mutex;
  std::condition_variable queue_changed;
  std::deque<Json> queue;
  std::atomic<std::size_t> queue_size{0};

  EventFlag closed;
  // The closed test, the enqueue and the drop count of one submission; the draining in close.
  std::mutex lock;
  std::atomic<std::int64_t> dropped{0};

  // Without waiting: false when full.
  bool put(Json& event) {
    std::lock_guard guard(queue_mutex);
    if (queue.size() >= kDiagnosticQueueSize) return false;
    queue.push_back(std::move(event));
    queue_size.store(queue.size());
    queue_changed.notify_one();
    return true;
  }

  // The head event, waiting up to `seconds` (or until closed) for one.
  std::optional<Json> take(double seconds) {
    std::unique_lock guard(queue_mutex);
    queue_changed.wait_for(guard, std::chrono::duration<double>(seconds),
                           [this] { return !queue.empty() || closed.is_set(); });
    if (queue.empty()) return std::nullopt;
    std::optional<Json> event(std::move(queue.front()));
    queue.pop_front();
    queue_size.store(queue.size());
    return event;
  }

  void wake() {
    { std::lock_guard guard(queue_mutex); }
    queue_changed.notify_all();
  }
};

DiagnosticReporter::DiagnosticReporter(std::string installation, Transport transport,
                                       ReporterOptions options)
    : shared_(std::make_shared<Shared>(std::move(installation), std::move(transport),
                                       std::move(options))) {
  if (shared_->options.start_worker) {
    // Abandoned at the process's end: it only posts, and has nothing of its own to save.
    start_program_thread(AtExit::kAbandon, [shared = shared_] { worker(shared); });
  }
}

DiagnosticReporter::~DiagnosticReporter() { close(); }

bool DiagnosticReporter::submit_for(Json event) noexcept {
  Shared& s = *shared_;
  std::lock_guard guard(s.lock);
  if (s.closed.is_set()) return false;
  try {
    if (s.put(event)) return true;
  } catch (...) {
    return false;  // no memory for the queue's node
  }
  s.dropped.fetch_add(1);
  return false;
}

void DiagnosticReporter::close() noexcept {
  Shared& s = *shared_;
  s.closed.set();
  s.wake();
  std::lock_guard guard(s.lock);
  std::deque<Json> discarded;
  {
    std::lock_guard queue_guard(s.queue_mutex);
    discarded.swap(s.queue);
    s.queue_size.store(0);
  }
}

std::size_t DiagnosticReporter::queued() const noexcept { return shared_->queue_size.load(); }

std::int64_t DiagnosticReporter::dropped() const noexcept { return shared_->dropped.load(); }

QueueStats DiagnosticReporter::queue_stats() const noexcept {
  return {static_cast<std::int64_t>(queued()), dropped()};
}

Json DiagnosticReporter::envelope(const std::string& installation, const std::string& version,
                                  const Json& event) {
  Json body = Json::object();
  body["installation"] = installation;
  body["version"] = version;
  body["events"] = Json::array({event});
  return body;
}

void DiagnosticReporter::worker(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  while (!s.closed.is_set()) {
    std::optional<Json> event;
    try {
      event = s.take(s.options.poll_seconds);
    } catch (...) {
      continue;
    }
    if (!event) continue;
    for (int attempt = 1; attempt <= kDiagnosticTries; ++attempt) {
      if (s.closed.is_set()) break;
      try {
        s.transport("diagnostics", envelope(s.installation, s.options.version, *event));
        break;  // delivered, whatever the transport returned
      } catch (const PermissionError&) {
        break;  // can never succeed: no further try
      } catch (const ValueError&) {
        break;
      } catch (...) {
        // May succeed later: after the last try the event is given up without a trace.
      }
      if (attempt == kDiagnosticTries || s.closed.wait_for(s.options.retry_seconds)) break;
    }
  }
}

}  // namespace varn
