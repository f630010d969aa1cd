#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/UrlOpener.h"
#include "engine/core/Trace.h"
#include "tests/support/TestFiles.h"

using engine::UrlOpener;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

// Points PATH somewhere else for the duration of a test.
class ScopedPath {
public:
    // Remembers whether PATH was set at all, since an unset variable and an empty one must be
    // restored differently. The environment is shared by the whole process, so two of these must
    // not overlap on different threads.
    explicit ScopedPath(const std::string& path) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (had_) old_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() {
        if (had_)
            setenv("PATH", old_.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

// Polls up to 1000 times with 10 ms between tries, about ten seconds in all, and returns as soon
// as the condition holds. The last check covers a change during the final sleep.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

TEST(UrlOpener, AcceptsWellFormedWebAddresses) {
    const char* valid[] = {
        "http://example.com",
        "https://example.com/",
        "HTTPS://Example.COM/path?q=1&r=a%20b#frag",
        "hTtP://example.com",
        "http://localhost:8080/x",
        "http://127.0.0.1:1",
        "https://example.com:65535/",
        "https://[::1]:443/",
        "https://[::]/",
        "https://[2001:db8::8a2e:370:7334]/",
        "https://[1:2:3:4:5:6:7:8]/",
        "https://[::ffff:192.0.2.1]/",
        "http://a-b.c.d/",
        "https://example.com./",
        "https://medium.com/@user",
        "http://example.com?x",
        "http://example.com#top",
        "https://example.com/a;b&c|d$(id)*!~_-.+,=:[]{}^",
    };
    for (const char* url : valid) EXPECT_TRUE(UrlOpener::IsValidWebAddress(url)) << url;
}

TEST(UrlOpener, RejectsEverythingElse) {
    const std::string tooLong = "https://example.com/" + std::string(2049 - 20, 'a');
    const std::string longest = "https://example.com/" + std::string(2048 - 20, 'a');
    EXPECT_TRUE(UrlOpener::IsValidWebAddress(longest));

    // The entry with an embedded NUL passes its length, 21, explicitly; built from the bare
    // literal, the string would stop at the NUL and become a valid address. This is also why the
    // table holds std::string rather than const char*.
    const std::string invalid[] = {
        "",
        tooLong,
        "javascript:alert(1)",
        "file:///etc/passwd",
        "mailto:someone@example.com",
        "ftp://example.com/",
        "httpx://example.com",
        "http:/example.com",
        "example.com",
        "-http://example.com",
        "--help",
        " http://example.com",
        "http://example.com ",
        "http://example.com/a b",
        "http://example.com/\n",
        "http://example.com/\r\nX: y",
        std::string("http://example.com/\0x", 21),
        "http://example.com/\x7f",
        "http://",
        "https://",
        "http:///path",
        "http://?q",
        "http://:80/",
        "http://user@example.com/",
        "http://user:pw@example.com/",
        "http://example.com@evil.com/",
        "http://example.com:0/",
        "http://example.com:65536/",
        "http://example.com:/",
        "http://example.com:80a/",
        "http://example.com:8:8/",
        "http://exa_mple.com/",
        "http://-example.com/",
        "http://example-.com/",
        "http://example..com/",
        "http://.example.com/",
        "http://exa\xc3\xa4mple.com/",
        "http://[::1/",
        "http://[]/",
        "http://[12345::]/",
        "http://[1:2:3:4:5:6:7:8:9]/",
        "http://[1::2::3]/",
        "http://[::1]x/",
        "http://[g::1]/",
        "http://example.com/\"onmouseover",
        "http://example.com/'",
        "http://example.com/`id`",
        "http://example.com/a\\b",
        "http://example.com/<script>",
        "http://example.com/%zz",
        "http://example.com/%2",
        "http://example.com/\xc3\xa9",
    };
    for (const std::string& url : invalid) EXPECT_FALSE(UrlOpener::IsValidWebAddress(url)) << url;
}

TEST(UrlOpener, RecordModeKeepsAcceptedAddressesAndTracesEveryAttempt) {
    TempDir scratch("fps_url_record");
    fs::path tracePath = scratch.path / "trace.jsonl";
    engine::Trace trace;
    ASSERT_TRUE(trace.Open(tracePath.string()));
    UrlOpener opener(UrlOpener::Mode::Record, &trace);

    EXPECT_TRUE(opener.Open("https://example.com/store"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    EXPECT_FALSE(opener.Open("http://bad\xff\xfe/"));  // not UTF-8: must not break the trace
    EXPECT_TRUE(opener.Open("http://localhost:8080/credits"));
    trace.Close();

    // Only accepted addresses are kept, in the order they were opened.
    EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"https://example.com/store", "http://localhost:8080/credits"}));

    auto lines = test::ReadJsonLines(tracePath);
    // Rejected attempts are traced as well, so four calls give four lines.
    ASSERT_EQ(lines.size(), 4u);
    const bool accepted[] = {true, false, false, true};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], "open_url");
        EXPECT_EQ(lines[i]["accepted"], accepted[i]) << i;
    }
    EXPECT_EQ(lines[0]["url"], "https://example.com/store");
    EXPECT_EQ(lines[1]["url"], "javascript:alert(1)");
    // The url of the third line is not compared, since its bytes were not valid UTF-8; its event
    // and accepted fields are checked in the loop above.
    EXPECT_EQ(lines[3]["url"], "http://localhost:8080/credits");

    // The trace is optional: without one, addresses are still recorded.
    UrlOpener untraced(UrlOpener::Mode::Record);
    EXPECT_TRUE(untraced.Open("https://example.com/"));
    EXPECT_EQ(untraced.Opened().size(), 1u);
}

TEST(UrlOpener, LaunchFailsCleanlyWhenNoOpenerExists) {
    TempDir scratch("fps_url_nopath");
    fs::path dir = scratch.path;
    fs::path tracePath = dir / "trace.jsonl";
    engine::Trace trace;
    ASSERT_TRUE(trace.Open(tracePath.string()));
    {
        ScopedPath path(dir.string());  // no xdg-open in here
        UrlOpener opener(UrlOpener::Mode::Launch, &trace);
        EXPECT_FALSE(opener.Open("https://example.com/"));
        // A launch that could not start must not count as opened, even though the address itself
        // is valid.
        EXPECT_TRUE(opener.Opened().empty());
    }
    trace.Close();
    auto lines = test::ReadJsonLines(tracePath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["accepted"], false);
}

// A stand-in xdg-open records its pid and arguments: the address must arrive
// as one untouched argument (no shell splitting or expansion), only valid
// addresses are launched, and the finished process is reaped.
TEST(UrlOpener, LaunchPassesTheAddressAsOneArgumentAndReapsTheChild) {
    TempDir scratch("fps_url_launch");
    fs::path dir = scratch.path;
    fs::path out = dir / "calls.txt";
    fs::path script = dir / "xdg-open";
    {
        // The inner scope flushes and closes the script before it is run, as Linux can refuse to
        // execute a file still open for writing. The script writes to a .tmp file and then renames
        // it, so once calls.txt exists it is complete. It calls /bin/mv by full path because PATH
        // will hold only the scratch folder.
        std::ofstream s(script);
        s << "#!/bin/sh\n"
          << "printf '%s\\n%s\\n%s\\n' \"$$\" \"$#\" \"$1\" >> '" << out.string() << ".tmp'\n"
          << "/bin/mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    // Without the execute bit the script could not be started as xdg-open.
    fs::permissions(script, fs::perms::owner_all);

    // Full of characters a shell would act on: separators, a pipe, a command substitution, a
    // variable and wildcards. Each is still legal in an address, as the next check confirms.
    const std::string url = "https://example.com/a;b&c|d$(touch${IFS}pwned)*?x=1#y";
    ASSERT_TRUE(UrlOpener::IsValidWebAddress(url));
    {
        ScopedPath path(dir.string());
        UrlOpener opener(UrlOpener::Mode::Launch);
        EXPECT_FALSE(opener.Open("file:///etc/passwd"));
        EXPECT_TRUE(opener.Open(url));
        EXPECT_EQ(opener.Opened(), std::vector<std::string>{url});
    }
    // Open returns without waiting for the script to finish, so its output file has to be polled
    // for.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(out); })) << "stand-in xdg-open never ran";

    std::ifstream in(out);
    std::string pid, argc, arg, extra;
    std::getline(in, pid);
    std::getline(in, argc);
    std::getline(in, arg);
    EXPECT_FALSE(std::getline(in, extra)) << "launched more than once";
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(arg, url);
    // A shell expanding the address would have run the touch command and left this file in the
    // working directory.
    EXPECT_FALSE(fs::exists("pwned"));

    // Once reaped the process leaves /proc; a zombie would stay listed.
    ASSERT_FALSE(pid.empty());
    // The script wrote its own process id with $$, which names its folder under /proc.
    fs::path proc = fs::path("/proc") / pid;
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(proc); })) << "child " << pid << " was not reaped";
}
