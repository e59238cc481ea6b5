// The command line: what the program does with its arguments, run for real,
// and the values it hands to the application's creator.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/data.h"
#include "desktop/launch.h"

namespace {

// Holds what one run printed, standard error included, and its exit code; the status stays -1 when
// the pipe cannot open or the program ends by a signal.
struct ProgramRun {
  std::string out;
  int status = -1;
};

// Runs the built program with the arguments (already quoted for the shell),
// standard error folded into the output.
ProgramRun run_program(const std::string& args, const std::string& env = "") {
  // MORVANE_PROGRAM is joined to the adjacent literals at compile time, so it must expand to a
  // string literal; the env prefix runs the program with those variables unset.
  const std::string command = env + " " MORVANE_PROGRAM " " + args + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not the exit code; WIFEXITED separates a normal exit from one
  // caused by a signal.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kVersion = "Morvane Human Physiology 1.2.0 (model human_physiology)\n";
const std::string kUsage =
    "usage: morvane-human-physiology [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | "
    "--selftest | --version\n";
// No display of any kind: the window cannot open.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR";

// With both names present the version wins, as in "--help --version"; with no display, status 0
// and the exact text show that no window was tried.
TEST(CommandLine, VersionThenHelpWinWhereverTheyStand) {
  struct Case {
    const char* args;
    const std::string& out;
  };
  const Case cases[] = {
      {"--version", kVersion},
      {"-V", kVersion},
      {"--help --version", kVersion},
      {"--ask --version", kVersion},
      {"--selftest -V", kVersion},
      {"--help", kUsage},
      {"-h", kUsage},
      {"-h --selftest", kUsage},
      {"--open --help", kUsage},
      {"stray --theme dark -h", kUsage},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program(c.args, kNoDisplay);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.status, 0) << c.args;
  }
}

TEST(CommandLine, WindowThatCannotOpenIsReportedWithStatusOne) {
  // "--version-not" is not taken as --version, so it falls through to opening the window like
  // empty or stray arguments.
  for (const char* args : {"", "--open human_physiology/hp_bmi --theme dark", "stray words", "--version-not"}) {
    const ProgramRun run = run_program(args, kNoDisplay);
    EXPECT_EQ(run.out.rfind("Morvane could not open its window: ", 0), 0u) << args << ": " << run.out;
    EXPECT_EQ(run.out.back(), '\n') << args;
    // The first newline being the last character proves the message is exactly one line.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line only: " << run.out;
    EXPECT_EQ(run.status, 1) << args;
  }
}

TEST(CommandLine, SelfTestNeverOpensTheWindow) {
  const ProgramRun run = run_program("--open human_physiology --selftest", kNoDisplay);
  EXPECT_EQ(run.out.find("could not open its window"), std::string::npos) << run.out;
}

// Each name's value is found at its first occurrence even when it was used as another's value:
// "--open" is the ask text yet still opens "m/c".
TEST(CommandLine, OptionValuesAreTheArgumentAfterTheFirstName) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> open, theme, ask;
  };
  const Case cases[] = {
      {{}, {}, {}, {}},
      {{"--open", "--theme", "dark"}, "--theme", "dark", {}},
      {{"--open"}, {}, {}, {}},
      {{"--open", "a/b", "--open", "c/d"}, "a/b", {}, {}},
      {{"--theme", "purple"}, {}, "purple", {}},
      {{"x", "--ask", "--open", "m/c"}, "m/c", {}, "--open"},
      {{"--ask", "  ", "--open", "human_physiology"}, "human_physiology", {}, "  "},
  };
  for (const Case& c : cases) {
    const desktop::LaunchOptions o = desktop::launch_options(c.args);
    EXPECT_EQ(o.open, c.open);
    EXPECT_EQ(o.theme, c.theme);
    EXPECT_EQ(o.ask, c.ask);
  }
}

TEST(CommandLine, Names) {
  EXPECT_EQ(desktop::window_title(), "Morvane Human Physiology");
  EXPECT_EQ(desktop::window_title(desktop::CatalogIndex{}, "human_physiology"), "Morvane");
  EXPECT_EQ(desktop::app_id(), "morvane-human-physiology");
}

}  // namespace
