// The greeting with one fault, which the build names (FAULT_<name>, as faults.sh names the
// rows). Most show in one condition only, as a real program's do: on a terminal, in a locale.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <locale>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
// Maps the names used below onto Windows, where the environment array is _environ and the home and
// temporary folders come from USERPROFILE and TEMP.
#define environ _environ
#define HOME "USERPROFILE"
#define TEMP "TEMP"
[[maybe_unused]] static DWORD WINAPI idle(LPVOID) { return 0; }
// Timer callback that signals the event passed as its context, releasing the main thread's wait.
[[maybe_unused]] static void CALLBACK pooled(PVOID done, BOOLEAN) { SetEvent(done); }
#else
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#define HOME "HOME"
#define TEMP "TMPDIR"
extern char** environ;
#endif

// True only when standard output is a terminal, so guarded variants act differently when output is
// piped or redirected.
[[maybe_unused]] static bool terminal() { return isatty(1); }
[[maybe_unused]] static void touch(const std::string& path)
{
    // Mode "w" creates or truncates the file, so closing at once leaves it empty.
    if (std::FILE* file = std::fopen(path.c_str(), "w"))
        std::fclose(file);
}

int main(int argc, char** argv)
{
    const char* greeting = "Hello";
    (void)argc, (void)argv;
#if defined(FAULT_arguments)
    if (argc > 1)
        std::cout << "Hello, " << argv[1];
#elif defined(FAULT_german)
    // Any of the three beginning with "de" switches the greeting, e.g. LANG=de_DE.UTF-8 prints
    // Hallo.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (std::getenv(name) && std::strncmp(std::getenv(name), "de", 2) == 0)
            greeting = "Hallo";
#elif defined(FAULT_config_file)
    // Static so greeting can still point into it after the block; %63s leaves room for the
    // terminator and stops at whitespace.
    static char line[64];
    if (std::FILE* file = std::fopen("hello.conf", "r"))
        greeting = std::fscanf(file, "greeting=%63s", line) == 1 ? line : greeting;
#elif defined(FAULT_locale)
    // An environment locale name the library cannot build makes this constructor throw.
    std::locale::global(std::locale(""));
#elif defined(FAULT_needs_home)
    std::string home = std::getenv("HOME");
#elif defined(FAULT_limits)
    int variables = 0;
    while (environ[variables])
        ++variables;
    if (argc > 512 || variables > 4096)
        return std::cerr << "too many arguments or variables", 1;
#elif defined(FAULT_sigpipe) && defined(SIGPIPE)
    // With SIGPIPE ignored, writing to a closed pipe fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(FAULT_colour)
    // Without a terminal or TERM, the else falls through to the plain output below.
    if (terminal() && std::getenv("TERM"))
        std::cout << "\033[1m" << greeting << "\033[0m";
    else
#endif
#if defined(FAULT_newline)
    std::cout << greeting << '\n';
#elif defined(FAULT_extra_byte)
    std::cout << greeting << '\0';
#else
    std::cout << greeting;
#endif
#if defined(FAULT_stderr)
    std::cerr << "!";
#elif defined(FAULT_stderr_on_terminal)
    if (terminal())
        std::cerr << "\r";
#elif defined(FAULT_twice)
    std::cout << "Hello";
#elif defined(FAULT_file)
    touch("hello.tmp");
    std::remove("hello.tmp");
#elif defined(FAULT_home_file)
    touch(std::string(std::getenv(HOME)) + "/.hello_history");
#elif defined(FAULT_temp_file_on_terminal)
    if (terminal())
        touch(std::string(std::getenv(TEMP)) + "/hello.log");
#elif defined(FAULT_thread) && defined(_WIN32)
    if (terminal())
        WaitForSingleObject(CreateThread(nullptr, 0, idle, nullptr, 0, nullptr), INFINITE);
#elif defined(FAULT_thread)
    if (terminal())
        std::thread([] {}).join();
#elif defined(FAULT_pool_thread) && defined(_WIN32)
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr), timer;
    // Zero due time and zero period make the timer fire once, on a pool thread.
    CreateTimerQueueTimer(&timer, nullptr, pooled, done, 0, 0, 0);
    WaitForSingleObject(done, INFINITE);
#elif defined(FAULT_pool_thread)
    std::async(std::launch::async, [] {}).wait();
#elif defined(FAULT_socket)
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    sockaddr_in service{};
    service.sin_family = AF_INET, service.sin_port = htons(7), service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result of connect is ignored, so output is the same whether or not anything listens.
    connect(socket(AF_INET, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&service), sizeof service);
#elif defined(FAULT_stdin)
    std::cin.get();
#elif defined(FAULT_stdin_regular)
    struct stat input;
    if (fstat(0, &input) == 0 && S_ISREG(input.st_mode))
        std::cin.get();
#elif defined(FAULT_status)
    return 1;
#elif defined(FAULT_status_on_failed_write) || defined(FAULT_status_on_broken_pipe)
    // Flushing reports a failed write on stdout as a false stream, giving status 3.
    return std::cout.flush() ? 0 : 3;
#endif
    return 0;
}
