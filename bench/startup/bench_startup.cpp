// Launch to first window, whole processes, side by side in one run: the program (from a
// scratch copy of its run folder, consent recorded so the agreement wizard stays away)
// against a bare Qt window, and a bare window that links Qt WebEngine. The clock runs from
// just before the fork to the moment the X server reports the first top-level window of the
// child mapped (shown) and then exposed. Programs run in turns, the order rotating each
// round; the figures are medians, with the median of the per-round ratios to the bare window.
//
// Usage (needs an X server; the bench forces the xcb platform on its children):
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench/bench_startup [-n rounds] [run folder…]
// Each extra run folder (holding a Velmora built elsewhere, say before a change) joins
// the comparison under its path.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char **environ;

namespace {

struct Program {
    std::string name;
    std::string exe;
    std::string cwd;
    std::vector<double> map_ms, expose_ms;
    int missed_expose = 0;
};

struct Launch {
    double map_ms = -1, expose_ms = -1;
};

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class XWatch {
public:
    bool open()
    {
        int screen_num = 0;
        m_c = xcb_connect(nullptr, &screen_num);
        if (!m_c || xcb_connection_has_error(m_c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen_num; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        return true;
    }
    ~XWatch()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Waits for the first top-level window after t0 to be mapped and exposed.
    Launch wait_first_window(Clock::time_point t0, double timeout_ms)
    {
        Launch r;
        m_windows.clear();
        while (ms_since(t0) < timeout_ms) {
            if (r.map_ms >= 0 && ms_since(t0) > r.map_ms + 1000)
                break;  // mapped, but the expose went by before we could listen
            xcb_generic_event_t *ev = next_event(20);
            if (!ev)
                continue;
            const double now = ms_since(t0);
            switch (ev->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                auto *e = reinterpret_cast<xcb_create_notify_event_t *>(ev);
                if (e->parent == m_root && !e->override_redirect) {
                    const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(m_c, e->window, XCB_CW_EVENT_MASK, &mask);
                    xcb_flush(m_c);
                    m_windows.push_back(e->window);
                }
                break;
            }
            case XCB_MAP_NOTIFY: {
                auto *e = reinterpret_cast<xcb_map_notify_event_t *>(ev);
                if (e->event == m_root && !e->override_redirect && r.map_ms < 0)
                    r.map_ms = now;
                break;
            }
            case XCB_EXPOSE:
                if (r.map_ms >= 0 && r.expose_ms < 0)
                    r.expose_ms = now;
                break;
            default:
                break;
            }
            free(ev);
            if (r.expose_ms >= 0)
                break;
        }
        return r;
    }

    // Lets the events of a killed child's windows pass, so they do not count for the next.
    void drain(double ms)
    {
        const auto t0 = Clock::now();
        while (ms_since(t0) < ms)
            if (xcb_generic_event_t *ev = next_event(10))
                free(ev);
    }

private:
    xcb_generic_event_t *next_event(int timeout_ms)
    {
        if (xcb_generic_event_t *ev = xcb_poll_for_event(m_c))
            return ev;
        pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            return nullptr;
        return xcb_poll_for_event(m_c);
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_window_t> m_windows;
};

// The environment of the children: this one, on the xcb platform.
std::vector<char *> child_env(std::vector<std::string> &store)
{
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            store.emplace_back(*e);
    store.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char *> env;
    for (auto &s : store)
        env.push_back(s.data());
    env.push_back(nullptr);
    return env;
}

pid_t start(const Program &p, char *const *env)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (::chdir(p.cwd.c_str()) != 0)
            _exit(127);
        std::FILE *null = std::fopen("/dev/null", "w");
        if (null) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        char *argv[] = {const_cast<char *>(p.exe.c_str()), nullptr};
        execve(p.exe.c_str(), argv, env);
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// A scratch copy of a run folder with the agreement already accepted and no old logs.
std::optional<Program> stage_run_folder(const fs::path &run, const fs::path &scratch,
                                        const std::string &name)
{
    if (!fs::exists(run / "Velmora")) {
        std::fprintf(stderr, "no Velmora in %s\n", run.c_str());
        return std::nullopt;
    }
    const fs::path dir = scratch / name;
    fs::copy(run, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(dir / "Log");
    fs::create_directories(dir / "LICENSE");
    std::ofstream(dir / "LICENSE" / "agreement_accepted.txt", std::ios::binary) << "accepted";
    Program p;
    p.name = "Velmora (" + run.string() + ")";
    p.exe = (dir / "Velmora").string();
    p.cwd = dir.string();
    return p;
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = 15;
    std::vector<fs::path> run_dirs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            run_dirs.emplace_back(argv[i]);
    }
    run_dirs.insert(run_dirs.begin(), fs::path(VELMORA_RUN_DIR));

    XWatch x;
    if (!x.open()) {
        std::fprintf(stderr, "bench_startup: no X server (run it under xvfb-run)\n");
        return 2;
    }
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    char tmpl[] = "/tmp/velmora_startup_XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path scratch = tmpl;

    std::vector<Program> programs;
    programs.push_back(
        {"bare Qt window", (here / "bench_startup_window").string(), scratch.string(), {}, {}});
    programs.push_back({"bare Qt window + Qt WebEngine",
                        (here / "bench_startup_window_webengine").string(),
                        scratch.string(),
                        {},
                        {}});
    for (size_t i = 0; i < run_dirs.size(); ++i)
        if (auto p =
                stage_run_folder(fs::absolute(run_dirs[i]), scratch, "run" + std::to_string(i)))
            programs.push_back(*p);
        else
            return 2;

    std::vector<std::string> env_store;
    std::vector<char *> env = child_env(env_store);
    const size_t n = programs.size();
    std::vector<std::vector<double>> per_round(n);
    int status = 0;
    // One launch of each first, for the page cache; then the measured rounds.
    for (int r = -1; r < rounds && status == 0; ++r) {
        std::vector<double> round(n, -1);
        for (size_t k = 0; k < n; ++k) {
            Program &p = programs[(k + size_t(r + 1)) % n];
            const auto t0 = Clock::now();
            const pid_t pid = start(p, env.data());
            const Launch l = x.wait_first_window(t0, 20000);
            stop(pid);
            x.drain(150);
            if (l.map_ms < 0) {
                std::fprintf(stderr, "%s showed no window within 20 s\n", p.name.c_str());
                status = 1;
                break;
            }
            if (r < 0)
                continue;
            const double first = l.expose_ms >= 0 ? l.expose_ms : l.map_ms;
            if (l.expose_ms < 0)
                ++p.missed_expose;
            p.map_ms.push_back(l.map_ms);
            p.expose_ms.push_back(first);
            round[size_t(&p - programs.data())] = first;
        }
        if (r >= 0 && status == 0)
            for (size_t k = 0; k < n; ++k)
                per_round[k].push_back(round[k] / round[0]);
    }
    fs::remove_all(scratch);
    if (status)
        return status;

    std::printf("launch to first window, %d rounds, medians (min), X display %s\n", rounds,
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "?");
    std::printf("  %-58s %10s %10s %10s %9s\n", "program", "shown ms", "exposed ms", "min ms",
                "× bare");
    const double bare = median(programs[0].expose_ms);
    for (size_t k = 0; k < n; ++k) {
        const Program &p = programs[k];
        std::printf("  %-58s %10.1f %10.1f %10.1f %8.2f×", p.name.c_str(), median(p.map_ms),
                    median(p.expose_ms), *std::min_element(p.expose_ms.begin(), p.expose_ms.end()),
                    median(p.expose_ms) / bare);
        if (k > 0)
            std::printf("  (paired %.2f×)", median(per_round[k]));
        if (p.missed_expose)
            std::printf("  [%d expose(s) missed: shown time used]", p.missed_expose);
        std::printf("\n");
    }
    return 0;
}
