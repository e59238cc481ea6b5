// The private font set of figure text: three embedded faces in a fontconfig
// configuration of its own, built once per process.
#include "desktop/fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop {

namespace {

// The generic families as figures name them, and DejaVu Sans as the last
// resort of any family the set lacks (system-ui, Menlo, Times New Roman...),
// so that no text goes without a face.
constexpr const char* kFontRules = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last" binding="weak"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

std::string errno_text(const char* what) {
  std::string out = what;
  out += ": ";
  out += std::strerror(errno);
  return out;
}

// An anonymous file holding the bytes, readable through /proc/self/fd/N by
// every library that opens fonts by name, and gone when the process ends: a
// sealed memory file, or else an unnamed file in the temporary directory.
// The descriptor stays open for the life of the process.
std::string memory_file(const char* name, std::string_view bytes, std::string& problem) {
  int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      problem = errno_text("no anonymous file for the embedded fonts");
      return {};
    }
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = errno_text("cannot write an embedded font");
      close(fd);
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  // Seal a memory file against change (an unnamed temporary file cannot be).
  (void)fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (access(path.c_str(), R_OK) != 0) {
    problem = errno_text("cannot reach an embedded font through /proc");
    close(fd);
    return {};
  }
  return path;
}

FigureFonts build_figure_fonts() {
  FigureFonts fonts;
  fonts.default_family = "DejaVu Sans";
  struct Face {
    const char* name;
    std::string_view bytes;
  };
  const Face faces[3] = {
      {"DejaVuSans.ttf", embedded::dejavu_sans()},
      {"DejaVuSans-Bold.ttf", embedded::dejavu_sans_bold()},
      {"DejaVuSansMono.ttf", embedded::dejavu_sans_mono()},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    fonts.files[i] = memory_file(faces[i].name, faces[i].bytes, fonts.problem);
    if (fonts.files[i].empty()) return fonts;
  }

  // An empty configuration: no configuration file, no font directory, no
  // cache directory; only the rules above and the three faces.
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) {
    fonts.problem = "cannot create a font configuration";
    return fonts;
  }
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    fonts.problem = "cannot load the font rules";
    FcConfigDestroy(config);
    return fonts;
  }
  for (const std::string& file : fonts.files) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
      fonts.problem = "cannot read an embedded font";
      FcConfigDestroy(config);
      return fonts;
    }
  }
  FcConfigSetRescanInterval(config, 0);
  // Anything in the process that asks fontconfig for its current
  // configuration (pango does while it starts) gets this one instead of
  // loading the system's configuration and its caches.
  if (!FcConfigSetCurrent(config)) {
    fonts.problem = "cannot install the font configuration";
    FcConfigDestroy(config);
    return fonts;
  }
  fonts.config = config;
  return fonts;
}

}  // namespace

const FigureFonts& svg_font_database() {
  static const FigureFonts fonts = build_figure_fonts();
  return fonts;
}

}  // namespace desktop
