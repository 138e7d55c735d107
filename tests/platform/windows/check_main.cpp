#include "check.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <exception>
#include <string_view>

namespace check {

namespace {

struct Failure
{
    std::string message;
};

std::vector<std::string> &contexts()
{
    static std::vector<std::string> labels;
    return labels;
}

} // namespace

std::vector<TestCase> &registry()
{
    static std::vector<TestCase> cases;
    return cases;
}

Context::Context(std::string label)
{
    contexts().push_back(std::move(label));
}

Context::~Context()
{
    contexts().pop_back();
}

void fail(const char *file, int line, const std::string &what)
{
    std::string message = std::string(file) + ":" + std::to_string(line) + ": " + what;
    for (const std::string &label : contexts())
        message += " [" + label + "]";
    throw Failure{message};
}

} // namespace check

// Runs every test case, or those whose name contains the first argument.
int main(int argc, char **argv)
{
    const std::string_view filter = argc > 1 ? argv[1] : "";
    // Each line as it comes, also into a pipe, so a case that hangs shows where; and with a bare
    // line feed, so the closing line reads the same as on Linux.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    _setmode(_fileno(stdout), _O_BINARY);
    int passed = 0;
    int failed = 0;
    for (const check::TestCase &test : check::registry()) {
        if (std::string_view(test.name).find(filter) == std::string_view::npos)
            continue;
        std::string failure;
        try {
            test.run();
        } catch (const check::Failure &f) {
            failure = f.message;
        } catch (const std::exception &e) {
            failure = std::string("unexpected exception: ") + e.what();
        } catch (...) {
            failure = "unexpected exception";
        }
        if (failure.empty()) {
            ++passed;
            std::printf("PASS %s\n", test.name);
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", test.name, failure.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
