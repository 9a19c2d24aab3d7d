// 100 doors at once, each with its own socket caller running the typical
// call; total CPU, peak memory of one door and wall time, next to one door
// alone. A door counts as finished correctly when its caller got through
// the whole call, it ended with exit code 0 and its BBS found EXITINFO.BBS
// as it wrote it.
#include <cstdio>

#include "bench/door_run.h"

namespace {

// Results of one run: `cpu_ms` is the sum over its doors, while `max_rss_kb` is the largest single
// door, so only the first is expected to grow with the number of doors.
struct Load {
  int ok = 0;
  double wall_ms = 0, cpu_ms = 0;
  long max_rss_kb = 0;
  int rss_unread = 0;  // doors whose peak memory could not be read
};

Load RunDoors(int count) {
  std::vector<std::string> dirs;
  for (int i = 0; i < count; ++i) dirs.push_back(bench::MakeBbs());
  std::vector<bench::Step> steps = bench::TypicalCall();
  std::vector<bench::DoorProcess> doors;
  // `step[i]` is the index of the next step door i has to play; it equals `steps.size()` once its
  // caller got through the whole call.
  std::vector<size_t> step(count, 0);
  std::vector<bool> done(count, false);
  double start = bench::NowMs();
  for (int i = 0; i < count; ++i) doors.push_back(bench::StartDoor(dirs[i], TAVLIN_BINARY));
  Load load;
  int running = count;
  double deadline = start + 120000;
  while (running > 0 && bench::NowMs() < deadline) {
    // Rebuilt on each pass without the finished callers, so a place in `fds` is not a door number;
    // `which` maps it back. With doors 0 and 2 left, `which` is {0, 2} and k = 1 means door 2.
    std::vector<pollfd> fds;
    std::vector<int> which;
    for (int i = 0; i < count; ++i) {
      if (done[i]) continue;
      fds.push_back({doors[i].caller, POLLIN, 0});
      which.push_back(i);
    }
    // The wait ends after a second even when all doors are silent, so the deadline is checked
    // again.
    if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
      int i = which[k];
      bench::DoorProcess& p = doors[i];
      char buf[65536];
      ssize_t n = read(p.caller, buf, sizeof buf);
      if (n <= 0) {
        done[i] = true;
        --running;
        if (step[i] == steps.size()) ++load.ok;
        continue;
      }
      p.received.append(buf, n);
      // One read can bring several prompts, so steps are played until one's text is not there yet.
      // A prompt split over two reads is found on the later one, because `received` keeps growing
      // and `seen` moves only past matched text.
      while (step[i] < steps.size()) {
        size_t at = p.received.find(steps[step[i]].wait_for, p.seen);
        if (at == std::string::npos) break;
        p.seen = at + steps[step[i]].wait_for.size();
        bench::SendStep(p, steps, step[i]);
        ++step[i];
      }
    }
  }
  int exited_ok = 0;
  const std::string bbs_record = bench::BbsExitInfo();
  for (int i = 0; i < count; ++i) {
    // A door still open at the deadline is killed first, so that waiting for it does not hang the
    // run.
    if (!done[i]) kill(doors[i].pid, SIGKILL);
    bench::Finished f = bench::WaitDoor(doors[i]);
    bool record_back = bench::ReadFile(dirs[i] + "/bbs/EXITINFO.BBS") == bbs_record;
    if (f.status == 0 && record_back && step[i] == steps.size()) {
      ++exited_ok;
    } else {
      std::printf("load: door %d failed: %s, exit status %d, %zu of %zu steps, EXITINFO.BBS %s\n",
                  i, done[i] ? "ended" : "did not end in time", f.status, step[i], steps.size(),
                  record_back ? "back" : "NOT back");
    }
    // Failed doors count in the CPU and memory figures too.
    load.cpu_ms += f.cpu_ms;
    load.max_rss_kb = std::max(load.max_rss_kb, f.peak_rss_kb);
    if (f.peak_rss_kb == 0) ++load.rss_unread;
  }
  // Taken once the last door has been waited for and before the directories are removed, so the
  // clean-up is not timed.
  load.wall_ms = bench::NowMs() - start;
  load.ok = exited_ok;
  for (const std::string& d : dirs) bench::RemoveDir(d);
  return load;
}

}  // namespace

int main() {
  Load one = RunDoors(1);
  Load many = RunDoors(100);
  std::printf(
      "load: %d of 100 doors finished the typical call with exit code 0 (one alone: %d of 1)\n",
      many.ok, one.ok);
  if (many.rss_unread + one.rss_unread > 0) {
    std::printf("load: the peak memory of %d doors could not be read\n",
                many.rss_unread + one.rss_unread);
  }
  bench::Figure("100 doors: calls finished correctly", std::to_string(many.ok) + " of 100",
                std::to_string(one.ok) + " of 1 (alone)", "-");
  // The sum for 100 doors over one door's time: 100x means each costs what it does alone.
  bench::Figure("100 doors: total CPU", bench::Fmt(many.cpu_ms / 1000.0, "s"),
                bench::Fmt(one.cpu_ms / 1000.0, "s (one door)"),
                bench::Fmt(many.cpu_ms / one.cpu_ms, "x"));
  bench::Figure("100 doors: peak RSS of one door", bench::Fmt(many.max_rss_kb / 1024.0, "MB"),
                bench::Fmt(one.max_rss_kb / 1024.0, "MB (one door)"),
                bench::Fmt(double(many.max_rss_kb) / one.max_rss_kb, "x"));
  bench::Figure("100 doors: wall time", bench::Fmt(many.wall_ms, "ms"),
                bench::Fmt(one.wall_ms, "ms (one door)"),
                bench::Fmt(many.wall_ms / one.wall_ms, "x"));
  return 0;
}
