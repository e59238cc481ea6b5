// Label texts: shortening from the left, case of the first letter, sentence
// case, unit suffixes, axis labels of outputs and labelled values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qo/figures/svg.h"
#include "qo/runtime/json.h"

namespace qo::figures {
namespace {

// shorten_left keeps the end of the text and puts two dots in front when the text has more
// characters than the limit; the dots count toward the limit, so "abcdefghij" at 6 keeps only the
// four letters "ghij".
TEST(SvgLabels, ShortenLeftKeepsTheEnd) {
  EXPECT_EQ(shorten_left("abcdefghij", 6), "..ghij");
  // A text exactly at the limit comes back unchanged, with no dots.
  EXPECT_EQ(shorten_left("abcdef", 6), "abcdef");
  // A limit of 2 leaves room for the dots alone, so "abc" becomes "..".
  EXPECT_EQ(shorten_left("abc", 2), "..");
  // counts characters: six two-byte letters fit in six
  EXPECT_EQ(shorten_left("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // Seven characters at a limit of 4 give the two dots plus the last two two-byte letters, so here
  // the cut falls between whole sequences and not inside one.
  EXPECT_EQ(shorten_left("x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4), "..\xC3\xA9\xC3\xA9");
}

// Each input is checked by two functions. capitalize_first upper-cases the first letter and keeps
// the rest. sentence_case_label lower-cases the first letter only for an ordinary capitalised word
// ("Mean", "Heart"); acronyms, mixed-case names such as "PaO2" and "pH", and single letters stay
// as given. Leading spaces, an empty text and spaces alone pass through both unchanged.
TEST(SvgLabels, CaseOfTheFirstLetter) {
  struct Case {
    const char* in;
    const char* capitalized;
    const char* sentence;
  };
  const Case cases[] = {
      {"Mean arterial pressure", "Mean arterial pressure", "mean arterial pressure"},
      {"Heart rate", "Heart rate", "heart rate"},
      {"CO2 output", "CO2 output", "CO2 output"},
      {"PaO2", "PaO2", "PaO2"},
      {"pH", "PH", "pH"},
      {"ECG interval", "ECG interval", "ECG interval"},
      {"Na+ current", "Na+ current", "Na+ current"},
      {"A", "A", "A"},
      {"cardiac output", "Cardiac output", "cardiac output"},
      {"\xC2\xB5g dose", "\xCE\x9Cg dose", "\xC2\xB5g dose"},             // micro sign -> Greek capital mu
      {"\xC3\x9F", "SS", "\xC3\x9F"},                                       // sharp s -> SS
      {"\xC3\x89lan vital", "\xC3\x89lan vital", "\xC3\xA9lan vital"},  // non-ASCII capitalised word
      {"  Spaced word", "  Spaced word", "  Spaced word"},
      {"", "", ""},
      {"   ", "   ", "   "},
  };
  for (const Case& c : cases) {
    // The input is streamed after each expectation so that a failing case names itself.
    EXPECT_EQ(capitalize_first(c.in), c.capitalized) << c.in;
    EXPECT_EQ(sentence_case_label(c.in), c.sentence) << c.in;
  }
  // lowercase_first gets the first character and the rest separately, and returns the lower-cased
  // first character followed by the rest unchanged.
  EXPECT_EQ(lowercase_first("\xC3\x89", "t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

// In these cases only a final parenthesised group after a space is removed: "f(x)" keeps its
// parentheses, and "a (b) (c)" loses just "(c)".
TEST(SvgLabels, StripUnitSuffix) {
  EXPECT_EQ(strip_unit_suffix("Cardiac output (L/min)"), "Cardiac output");
  EXPECT_EQ(strip_unit_suffix("f(x)"), "f(x)");
  EXPECT_EQ(strip_unit_suffix("a (b) (c)"), "a (b)");
  EXPECT_EQ(strip_unit_suffix("no unit"), "no unit");
  EXPECT_EQ(strip_unit_suffix(""), "");
}

// Each value is a name, a unit, a display text and JSON. The label is the display text, or the
// name when that text is empty, with its first letter capitalised and the unit added in
// parentheses, so "p" with "mmHg" gives "P (mmHg)".
TEST(SvgLabels, CurveAxisLabel) {
  const std::vector<AnswerValue> values = {
      {"co", "L/min", "cardiac output", Json()},
      {"ratio", "1", "extraction ratio", Json()},
      {"p", "mmHg", "", Json()},
      {"pressures", "", "", Json()},
      {"long", "s", std::string(60, 'd'), Json()},
  };
  struct Case {
    Curve curve;
    std::string label;
  };
  // An entry curve is named by its zero-based index plus one. The 60-letter text is cut to 45
  // letters plus three dots before " (s)" is appended, and a name that no value has still yields a
  // label.
  const Case cases[] = {
      {Curve::whole("co"), "Cardiac output (L/min)"},
      {Curve::whole("ratio"), "Extraction ratio"},  // a unit of "1" is not shown
      {Curve::whole("p"), "P (mmHg)"},
      {Curve::entry("pressures", 1), "Pressures, entry 2"},
      {Curve::whole("missing"), "Missing"},
      {Curve::whole("long"), "D" + std::string(44, 'd') + "... (s)"},
  };
  for (const Case& c : cases) EXPECT_EQ(curve_axis_label(values, c.curve), c.label);
}

// labelled_values writes "label: value" for each index from begin up to but not including end. An
// empty optional becomes "no answer", and 1/3 is shown as 0.3333.
TEST(SvgLabels, LabelledValues) {
  const std::vector<std::string> labels = {"low", "high", "mid"};
  const std::vector<std::optional<double>> values = {12.5, std::nullopt, 1.0 / 3};
  EXPECT_EQ(labelled_values(labels, values, 0, 3),
            (std::vector<std::string>{"low: 12.5", "high: no answer", "mid: 0.3333"}));
  // The range 1 to 2 picks only the second pair.
  EXPECT_EQ(labelled_values(labels, values, 1, 2), (std::vector<std::string>{"high: no answer"}));
}

}  // namespace
}  // namespace qo::figures
