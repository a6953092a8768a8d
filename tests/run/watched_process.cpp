/*
 * Runs the program in a forked child and collects its two output streams through pipes. One loop
 * in the parent serves both pipes, calls the hook and checks the deadline, waiting at most about
 * 10 ms a round. It ends once both read ends are closed, and only then is the child reaped, so the
 * pid stays valid for the hook and the kill.
 */
#include "watched_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace batchrect::testing {

namespace {

[[noreturn]] void exec_child(const std::string& folder, const Watch& watch, const std::vector<std::string>& args,
                             int out_fd, int err_fd) {
  // Ignored signals and the blocked mask both survive execv, so each is reset before it.
  for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
  if (watch.own_process_group) setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  if (watch.file_size_limit != RLIM_INFINITY) {
    const rlimit limit{watch.file_size_limit, watch.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // _exit skips the exit handlers and stdio buffers copied from the test process.
  if (chdir(folder.c_str()) != 0) _exit(127);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(BATCHRECT_EXE));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(BATCHRECT_EXE, argv.data());
  _exit(127);
}

// Moves what the pipe holds into the text; false at its end.
bool drain(int fd, std::string& text) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  text.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

Watched run_watched(const std::string& folder, const Watch& watch, const std::vector<std::string>& args) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    exec_child(folder, watch, args, out[1], err[1]);
  }
  // While the parent held a write end, read would never report the end of the pipe.
  close(out[1]);
  close(err[1]);
  Watched w;
  int out_fd = out[0], err_fd = err[0];
  const auto start = std::chrono::steady_clock::now();
  while (out_fd >= 0 || err_fd >= 0) {
    // poll skips a negative descriptor, so a closed pipe no longer wakes it.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    poll(fds, 2, 10);
    if (out_fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      const bool more = drain(out_fd, w.out);
      const std::size_t line_end = w.out.find('\n');
      if (!more || (watch.close_console_after_first_line && line_end != std::string::npos)) {
        // "ab\ncd" gives line_end 2 and keeps the three characters "ab\n".
        if (line_end != std::string::npos && watch.close_console_after_first_line) w.out.resize(line_end + 1);
        close(out_fd);
        out_fd = -1;
      }
    }
    if (err_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0 && !drain(err_fd, w.err)) {
      close(err_fd);
      err_fd = -1;
    }
    if (watch.while_running) watch.while_running(pid);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // After the kill the loop still drains what the pipes hold; the flag keeps the signal from
    // being sent twice.
    if (spent.count() > watch.deadline_seconds && !w.timed_out) {
      w.timed_out = true;
      kill(pid, SIGKILL);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  w.exited = WIFEXITED(status);
  if (w.exited) w.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) w.signal = WTERMSIG(status);
  return w;
}

}  // namespace batchrect::testing
