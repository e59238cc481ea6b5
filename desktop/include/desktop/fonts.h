// The fonts the program carries, and the private font set that figure text
// is drawn with.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The bytes of the six embedded DejaVu faces (TrueType files linked into the
// core library at build time).
namespace embedded {
std::string_view dejavu_sans();
std::string_view dejavu_sans_bold();
std::string_view dejavu_sans_mono();
std::string_view dejavu_serif();
std::string_view dejavu_serif_italic();
std::string_view dejavu_serif_bold();
}  // namespace embedded

struct _FcConfig;

namespace desktop {

// The font set of figure text: a private fontconfig configuration that holds
// only DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono (handed over from
// memory: each face lives in an anonymous in-memory file that vanishes with
// the process), with the generic families "sans-serif" and "serif" aliased to
// DejaVu Sans and "monospace" to DejaVu Sans Mono, and DejaVu Sans as the last
// resort of every other family. The system's fonts and font configuration are
// never read.
struct FigureFonts {
  _FcConfig* config = nullptr;         // null when the set could not be built
  std::string default_family;          // "DejaVu Sans"
  std::array<std::string, 3> files{};  // where fontconfig reads the three faces
  std::string problem;                 // why the set could not be built
};

// Built on the first call (concurrent first callers wait for the one build)
// and immutable afterwards; every thread reads the same record. It is also
// made the process's current fontconfig configuration, so nothing falls back
// to loading the system's configuration.
const FigureFonts& svg_font_database();

}  // namespace desktop
