// Times a program's start on an X display, from outside: from just before it is started to the
// first window it maps, and to the first line of its standard error that holds each marker given.
//
//   zalt-startup-watch [--marker TEXT]... [--timeout SECONDS] [--show-log] -- PROGRAM [ARGUMENTS...]
//
// Prints one line of figures in milliseconds, then ends the program (SIGTERM, SIGKILL after 5 s):
//   mapped_ms=142.3 cpu_ms=131.0 main_cpu_ms=118.2 marker1_ms=160.4 ...
// cpu_ms is the processor time of all the program's threads when its window was mapped, main_cpu_ms
// that of its main thread alone (both from /proc, in nanoseconds). A figure not reached within the
// timeout (10 s by default) is "-", and the watcher fails. The display is $DISPLAY; with no window
// manager on it, a window is mapped as soon as the program asks.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// The processor time a thread has had, in milliseconds: the first field of its schedstat.
std::optional<double> threadCpuMs(pid_t pid, const std::string &task)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + task + "/schedstat");
    unsigned long long nanoseconds = 0;
    if (!(file >> nanoseconds))
        return std::nullopt;
    return double(nanoseconds) / 1e6;
}

// Of all the process's threads.
std::optional<double> processCpuMs(pid_t pid)
{
    DIR *tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!tasks)
        return std::nullopt;
    double total = 0;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.')
            total += threadCpuMs(pid, entry->d_name).value_or(0);
    }
    closedir(tasks);
    return total;
}

std::string figure(const std::optional<double> &value)
{
    if (!value)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *value);
    return text;
}

int usage()
{
    std::fprintf(stderr, "usage: zalt-startup-watch [--marker TEXT]... [--timeout SECONDS] [--show-log] "
                         "-- PROGRAM [ARGUMENTS...]\n");
    return 2;
}

// Ends the program: SIGTERM, then SIGKILL when it has not ended within five seconds.
void endProgram(pid_t pid, const sigset_t &childSignal)
{
    kill(pid, SIGTERM);
    const timespec patience{5, 0};
    if (waitpid(pid, nullptr, WNOHANG) == pid)
        return;
    if (sigtimedwait(&childSignal, nullptr, &patience) < 0 || waitpid(pid, nullptr, WNOHANG) != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> markers;
    double timeoutMs = 10000;
    bool showLog = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--marker" && first + 1 < argc)
            markers.emplace_back(argv[++first]);
        else if (argument == "--timeout" && first + 1 < argc)
            timeoutMs = std::atof(argv[++first]) * 1000;
        else if (argument == "--show-log")
            showLog = true;
        else
            return usage();
    }
    if (first >= argc)
        return usage();

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "zalt-startup-watch: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server watches the root window before the program starts.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    // Only the figures go to this program's standard output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // SIGCHLD stays blocked here so that its end can be awaited with a deadline.
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[first], &actions, &attributes, argv + first, environ) != 0) {
        std::fprintf(stderr, "zalt-startup-watch: cannot start %s\n", argv[first]);
        return 1;
    }
    close(errorPipe[1]);

    std::optional<double> mapped, cpu, mainCpu;
    std::vector<std::optional<double>> seen(markers.size());
    std::string pending;
    bool logOpen = true;
    const auto allSeen = [&] {
        for (const auto &marker : seen) {
            if (!marker)
                return false;
        }
        return true;
    };
    while (!(mapped && allSeen())) {
        const double left = start + timeoutMs - nowMs();
        if (left <= 0)
            break;
        pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
        if (poll(fds, logOpen ? 2 : 1, int(left) + 1) < 0 && errno != EINTR)
            break;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == root && !map->override_redirect) {
                    mapped = nowMs() - start;
                    cpu = processCpuMs(pid);
                    mainCpu = threadCpuMs(pid, std::to_string(pid));
                }
            }
            free(event);
        }
        if (xcb_connection_has_error(connection))
            break;
        if (logOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t count = read(errorPipe[0], buffer, sizeof buffer);
            if (count <= 0) {
                logOpen = false;
                continue;
            }
            const double at = nowMs() - start;
            if (showLog)
                (void)!write(STDERR_FILENO, buffer, size_t(count));
            pending.append(buffer, size_t(count));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;
                 pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                for (std::size_t i = 0; i < markers.size(); ++i) {
                    if (!seen[i] && line.find(markers[i]) != std::string::npos)
                        seen[i] = at;
                }
            }
        }
    }

    endProgram(pid, childSignal);
    xcb_disconnect(connection);

    std::string line =
        "mapped_ms=" + figure(mapped) + " cpu_ms=" + figure(cpu) + " main_cpu_ms=" + figure(mainCpu);
    for (std::size_t i = 0; i < seen.size(); ++i)
        line += " marker" + std::to_string(i + 1) + "_ms=" + figure(seen[i]);
    std::printf("%s\n", line.c_str());
    return mapped && allSeen() ? 0 : 1;
}
