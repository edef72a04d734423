// C++ runtime hooks linked into SETUP.EXE alone (not into the module libraries, so the test
// programs keep the standard runtime). The utility never catches an exception: every failure
// it expects is reported through results, and its heap objects come from the nothrow forms of
// new, which answer null. A throw from the standard library - an impossible std::string length,
// a failed allocation of a string's buffer - would therefore end in std::terminate and abort()
// anyway. These replacements take that end at once, so the executable carries neither the
// terminate handler that demangles type names, nor the exception classes with their strings,
// nor the unwinder that a throw would need.
//
// std::string's members are instantiated here, in code built without exceptions, rather than
// taken from libstdc++'s prebuilt instantiation, whose catch-and-rethrow blocks would bring the
// unwinder (and with it the threads runtime) back.
//
// It also routes snprintf to the Windows C runtime's formatter: libstdc++ forces mingw-w64's
// own C99 printf (with its floating-point conversion code) on every C++ file, while the
// program formats only integers and strings, which msvcrt formats the same way.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The default terminate handler prints the demangled type of the active exception to stderr,
// which a windowed program does not have.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library's throw helpers (normally in libstdc++'s functexcept.o).
namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
void __throw_system_error(int) { std::abort(); }
void __throw_future_error(int) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
}  // namespace std

template class std::basic_string<char>;

// Global allocation on the C runtime's heap. The nothrow forms answer null on failure, as the
// library's own do (no new-handler is ever installed); the throwing forms end the process
// where the library's would throw std::bad_alloc into a program that does not catch it.
namespace {
void* Allocate(std::size_t size) { return std::malloc(size ? size : 1); }
void* AllocateOrAbort(std::size_t size) {
    void* block = Allocate(size);
    if (!block) std::abort();
    return block;
}
}  // namespace

void* operator new(std::size_t size) { return AllocateOrAbort(size); }
void* operator new[](std::size_t size) { return AllocateOrAbort(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// snprintf and vsnprintf with C99 results over msvcrt's _vsnprintf: the output is always
// terminated within `size` bytes, and the result is the length the whole text needs (msvcrt
// answers -1 and leaves the buffer unterminated when the text does not fit).
extern "C" int __cdecl __mingw_vsnprintf(char* buffer, std::size_t size, const char* format,
                                         va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    int length = _vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (length >= 0 && std::size_t(length) < size) return length;
    if (size) buffer[size - 1] = '\0';
    if (length >= 0) return length;  // exactly `size` characters: the terminator was cut
    // Too long for the buffer: find the needed length on the heap, a rare path.
    for (std::size_t room = size < 256 ? 256 : size * 2;; room *= 2) {
        char* scratch = static_cast<char*>(std::malloc(room));
        if (!scratch) return -1;
        va_copy(copy, arguments);
        length = _vsnprintf(scratch, room, format, copy);
        va_end(copy);
        std::free(scratch);
        if (length >= 0 && std::size_t(length) < room) return length;
        if (room > (std::size_t(1) << 28)) return -1;
    }
}

extern "C" int __cdecl __mingw_snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = __mingw_vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
