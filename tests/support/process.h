// Runs a program as a user or a script would: its standard input given, its output and errors
// collected, its exit code returned.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace testproc {

// The -1 stays when the program could not be started, with the reason in err. A program ended by
// SIGKILL gives -9.
struct Result {
    int exitCode = -1; // the signal number, negated, when the program was killed
    std::string out, err;
};

// Starts argv[0] (looked up on PATH) with the given standard input (or /dev/null), collects
// standard output and error, and waits for it. A program that hangs is killed after 60 s.
inline Result Execute(const std::vector<std::string>& argv, const std::string* input = nullptr)
{
    // The static makes this happen once, on the first call. With SIGPIPE ignored, writing input to
    // a program that has already exited fails with EPIPE instead of killing the test program.
    static const bool ignoreSigpipe = (::signal(SIGPIPE, SIG_IGN), true);
    (void)ignoreSigpipe;

    Result result;
    int in[2], out[2], err[2];
    // Close-on-exec keeps these six descriptors out of the program, which gets only the copies
    // made on 0, 1 and 2. If it inherited in[1], it would never see the end of its own input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        result.err = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // From here the child's ends must be closed in this process: while it held out[1] or err[1],
    // the reads below would never report the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }

    int inFd = in[1];
    std::size_t written = 0;
    // Closing at once gives the program an empty input. Otherwise the writes must not block: a
    // program that fills its output pipe before reading its input would leave both sides waiting
    // for each other.
    if (!input || input->empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    int outFd = out[0], errFd = err[0];
    bool killed = false;
    // Ends when both outputs are closed, whether or not all the input was taken.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // The 60 s start again with each call, so they measure a stretch with no activity on the
        // pipes, not the whole run.
        int ready = ::poll(fds, static_cast<nfds_t>(n), 60000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                ssize_t w = ::write(inFd, input->data() + written, input->size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // Counting the rest as written makes the test below close the input.
                if (w < 0 && errno != EAGAIN) written = input->size(); // the reader has gone
                if (written == input->size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (fds[i].fd == outFd ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) ::close(fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = -WTERMSIG(status);
    if (killed) result.err += "\n(killed after 60 s)";
    return result;
}

} // namespace testproc
