#pragma once

// A small test runner for the Windows platform layer, which builds without Qt. A test case is a
// function; REQUIRE stops it at the first failed condition. Context labels the rows of a table.

#include <string>
#include <vector>

namespace check {

struct TestCase
{
    const char *name;
    void (*run)();
};

std::vector<TestCase> &registry();

struct Registrar
{
    Registrar(const char *name, void (*run)()) { registry().push_back({name, run}); }
};

// Names the case being checked (a row of a table) in the failures raised while it lives.
class Context
{
public:
    explicit Context(std::string label);
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

[[noreturn]] void fail(const char *file, int line, const std::string &what);

} // namespace check

#define CHECK_CONCAT_INNER(a, b) a##b
#define CHECK_CONCAT(a, b) CHECK_CONCAT_INNER(a, b)

#define TEST_CASE(name)                                                                            \
    static void name();                                                                            \
    static const check::Registrar CHECK_CONCAT(name, _registrar)(#name, name);                     \
    static void name()

#define REQUIRE(condition)                                                                         \
    do {                                                                                           \
        if (!(condition))                                                                          \
            check::fail(__FILE__, __LINE__, #condition);                                           \
    } while (false)

// For values that print: a failure shows both sides.
#define REQUIRE_EQ(actual, expected)                                                               \
    do {                                                                                           \
        const auto actual_ = (actual);                                                             \
        const auto expected_ = (expected);                                                         \
        if (!(actual_ == expected_))                                                               \
            check::fail(__FILE__, __LINE__,                                                        \
                        #actual " == " #expected " (" + std::to_string(actual_) + " vs "          \
                            + std::to_string(expected_) + ")");                                    \
    } while (false)

// Runs the statement, which must throw the exception type; the caught exception is handed to the
// block that follows as `error`.
#define REQUIRE_THROWS(statement, Exception, ...)                                                  \
    do {                                                                                           \
        bool thrown_ = false;                                                                      \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const Exception &error) {                                                         \
            thrown_ = true;                                                                        \
            __VA_ARGS__                                                                            \
        }                                                                                          \
        if (!thrown_)                                                                              \
            check::fail(__FILE__, __LINE__, #statement " did not throw " #Exception);              \
    } while (false)
