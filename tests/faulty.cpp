// The greeting with one fault, which the build names (FAULT_<name>, as faults.sh names the
// rows): the suite runs it through the cases that must catch that fault.
#include <cstdio>
#include <iostream>
#if defined(FAULT_thread) && defined(_WIN32)
#include <windows.h>
static DWORD WINAPI idle(LPVOID) { return 0; }
#elif defined(FAULT_thread)
#include <thread>
#endif

int main()
{
#if defined(FAULT_newline)
    std::cout << "Hello\n";
#elif defined(FAULT_extra_byte)
    std::cout << "Hello" << '\0';
#else
    std::cout << "Hello";
#endif
#if defined(FAULT_stderr)
    std::cerr << "!";
#elif defined(FAULT_twice)
    std::cout << "Hello";
#elif defined(FAULT_file)
    if (std::FILE* file = std::fopen("hello.tmp", "w"))
        std::fclose(file);
    std::remove("hello.tmp");
#elif defined(FAULT_thread) && defined(_WIN32)
    WaitForSingleObject(CreateThread(nullptr, 0, idle, nullptr, 0, nullptr), INFINITE);
#elif defined(FAULT_thread)
    std::thread([] {}).join();
#elif defined(FAULT_stdin)
    std::cin.get();
#elif defined(FAULT_status)
    return 1;
#endif
    return 0;
}
