// Start-up time: from process start to the launcher page's lamps lit, beside a minimal Qt
// WebEngine program that loads one small page. Both run under the offscreen platform. The program
// measured is the one RR_BENCH_PROGRAM names (bench/run-all names the installed one). A start
// that fails or takes longer than a minute ends the benchmark with an error.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devtools_client.h"
#include "temp_dir.h"

extern char** environ;

namespace {

int free_port() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

pid_t spawn(const std::string& program, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).starts_with("DISPLAY=")) continue;
        env_text.emplace_back(*entry);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (auto& text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> engine_env(const TempDir& dir, int debug_port) {
    const auto screens = dir.path() / "screens.json";
    std::ofstream(screens) << R"({"screens":[{"name":"S0","x":0,"y":0,"width":1280,"height":720,)"
                              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    return {"QT_QPA_PLATFORM=offscreen:configfile=" + screens.string(),
            "QTWEBENGINE_DISABLE_SANDBOX=1", "XDG_RUNTIME_DIR=" + dir.path().string(),
            "QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:" + std::to_string(debug_port)};
}

constexpr auto kStartLimit = std::chrono::seconds(60);

// The wait status of a started process once it has ended (it is then reaped), or nothing while
// it runs.
std::optional<int> end_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
    return status;
}

std::string ending_text(int status) {
    return WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                             : "ended by signal " + std::to_string(WTERMSIG(status));
}

// Why the start being measured has failed, or "" while it may still succeed.
std::string start_failure(pid_t pid, std::chrono::steady_clock::time_point start, bool& reaped) {
    if (const auto status = end_status(pid)) {
        reaped = true;
        return "the program " + ending_text(*status);
    }
    if (std::chrono::steady_clock::now() - start > kStartLimit) return "no lamp lit within 60 s";
    return "";
}

void BM_LauncherLampsLit(benchmark::State& state) {
    const char* program = std::getenv("RR_BENCH_PROGRAM");
    if (!program) state.SkipWithError("RR_BENCH_PROGRAM must name the installed roulette-remote");
    for (auto _ : state) {
        TempDir dir;
        const int port = free_port();
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn(program, engine_env(dir, port));
        bool reaped = pid < 0;
        std::string failure = pid < 0 ? std::string("cannot start ") + program : "";
        bool lit = false;
        while (!lit && failure.empty() && (failure = start_failure(pid, start, reaped)).empty()) {
            try {
                DevToolsPage launcher(port, "/launcher.html");
                while (!(lit = launcher.is_true("!!document.querySelector('.led.on')")) &&
                       (failure = start_failure(pid, start, reaped)).empty()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        const auto end = std::chrono::steady_clock::now();
        if (!reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!lit) {
            state.SkipWithError(failure.c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
// One start per iteration: bench/run-all asks for repetitions and takes their median.
BENCHMARK(BM_LauncherLampsLit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MinimalWebEngineLoaded(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir;
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn(RR_MINIMAL_PROGRAM, engine_env(dir, free_port()));
        std::optional<int> status;
        while (pid >= 0 && !(status = end_status(pid)) &&
               std::chrono::steady_clock::now() - start < kStartLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto end = std::chrono::steady_clock::now();
        if (!status || *status != 0) {
            if (pid >= 0 && !status) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            const std::string why = pid < 0  ? "could not start"
                                    : status ? ending_text(*status)
                                             : "did not end within 60 s";
            state.SkipWithError(("the minimal program " + why).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_MinimalWebEngineLoaded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
