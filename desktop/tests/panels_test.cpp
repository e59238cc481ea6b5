// What the answer panel, the figures panel and the model page show, decided
// without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/data.h"
#include "desktop/panels.h"
#include "hp/lib.h"

namespace {

// A heading is chosen only by an exact match of the whole outcome code. Lower case, a trailing
// blank, the empty string, and codes with no heading of their own all fall to "Not computed".
TEST(AnswerPanelTest, EveryOutcomeHasItsHeadingAndUnknownOnesAreNotComputed) {
  const struct {
    const char* outcome;
    const char* heading;
  } cases[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"MISSING_INPUT", "A value is missing"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"NEEDS_INPUT", "Not computed"},
      {"INTERNAL_ERROR", "Not computed"},
      {"", "Not computed"},
      {"solved", "Not computed"},   // the whole code, exactly
      {"SOLVED ", "Not computed"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::outcome_heading(c.outcome), c.heading) << c.outcome;
}

// The band of decimals is picked from the raw value, not the rounded one: 0.999 is below 1, so it
// keeps two decimals and prints as 1.00. 99.94 keeps one decimal as 99.9, and from 100 on the
// value is rounded to a whole number, so 250.6 gives 251.
TEST(AnswerPanelTest, TimingKeepsTwoOneOrNoDecimalsByMagnitude) {
  const struct {
    double ms;
    const char* text;
  } cases[] = {
      {0.4, "0.40 ms"},   {0.0, "0.00 ms"},   {0.999, "1.00 ms"}, {1.0, "1.0 ms"},
      {12.34, "12.3 ms"}, {99.94, "99.9 ms"}, {100.0, "100 ms"},  {250.6, "251 ms"},
      {12345.4, "12345 ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::timing_text(c.ms), c.text) << c.ms;
  // The same timing text is wrapped in a sentence, so both bands of rounding apply to it.
  EXPECT_EQ(desktop::computed_in_text(0.4), "Computed in 0.40 ms on this computer.");
}

// An empty list gives the empty string with no prefix at all. Several items are joined by "; "
// after a single "Assumes: ".
TEST(AnswerPanelTest, AssumptionsAreJoinedAfterOnePrefix) {
  EXPECT_EQ(desktop::assumptions_text({}), "");
  EXPECT_EQ(desktop::assumptions_text({"0 < FiO2 <= 1"}), "Assumes: 0 < FiO2 <= 1");
  EXPECT_EQ(desktop::assumptions_text({"a > 0", "b > 0", "c"}), "Assumes: a > 0; b > 0; c");
}

// The copy is the whole value, followed by a blank and the unit only when the unit is not empty.
// The 2000 digits come back whole, while the shown text of the same value is cut at 1500.
TEST(AnswerPanelTest, CopyCarriesEveryDigitAndTheUnitWhenThereIsOne) {
  desktop::ValueLine line{"PAO2", "alveolar PO2", "1.5", "1.5", "kPa"};
  EXPECT_EQ(desktop::copy_text(line), "1.5 kPa");
  line.unit = "";
  EXPECT_EQ(desktop::copy_text(line), "1.5");
  // The display is cut; the copy is not.
  const std::string digits(2000, '7');
  line.text = digits;
  line.exact = digits;
  EXPECT_EQ(desktop::copy_text(line), digits);
}

// The cut counts UTF-8 characters, not bytes: exactly 1500 characters pass unchanged, and more are
// cut to the first 1500 followed by a blank and an ellipsis. Each alpha takes two bytes, so 1500
// of them are 3000 bytes. In 1499 digits plus two euro signs, the 1500th character is the first
// euro sign, kept whole.
TEST(AnswerPanelTest, LongValuesAreCutAtFifteenHundredCharactersNotBytes) {
  EXPECT_EQ(desktop::shown_value_text("99.73"), "99.73");
  const std::string exact(1500, '9');
  EXPECT_EQ(desktop::shown_value_text(exact), exact);
  const std::string digits(2000, '4');
  EXPECT_EQ(desktop::shown_value_text(digits), std::string(1500, '4') + " …");
  // Two-byte characters: 1500 of them are kept whole, never half of one.
  std::string greek;
  for (int i = 0; i < 1600; ++i) greek += "α";
  const std::string shown = desktop::shown_value_text(greek);
  EXPECT_EQ(shown, greek.substr(0, 3000) + " …");
  std::string mixed = std::string(1499, '1') + "€€";  // three-byte characters at the cut
  EXPECT_EQ(desktop::shown_value_text(mixed), std::string(1499, '1') + "€ …");
}

// Both conditions are needed: a solved answer with an empty explanation shows nothing, and so does
// an explanation under an unsolved answer.
TEST(AnswerPanelTest, ExplanationOnlyUnderASolvedAnswerThatHasOne) {
  desktop::AnswerView answer;
  answer.solved = true;
  EXPECT_FALSE(desktop::shows_explanation(answer));
  answer.explanation = "The gradient is normal.";
  EXPECT_TRUE(desktop::shows_explanation(answer));
  answer.solved = false;
  EXPECT_FALSE(desktop::shows_explanation(answer));
}

// The switch is at exactly 900 points, so 899.99 still gives one column.
TEST(FiguresPanelTest, TwoColumnsFromNineHundredPointsOn) {
  EXPECT_EQ(desktop::figure_columns(899.0f), 1);
  EXPECT_EQ(desktop::figure_columns(899.99f), 1);
  EXPECT_EQ(desktop::figure_columns(900.0f), 2);
  EXPECT_EQ(desktop::figure_columns(1180.0f), 2);
  EXPECT_EQ(desktop::figure_columns(300.0f), 1);
}

// Rows are filled to the column count in order, and any remainder goes to the last row: 7 figures
// in 3 columns give 3, 3, 1.
TEST(FiguresPanelTest, GridRowsLeaveTheLastRowShort) {
  using Rows = std::vector<std::size_t>;
  // Three figures on a 1000-point page: a row of two, then one beside an empty column.
  EXPECT_EQ(desktop::grid_row_sizes(3, desktop::figure_columns(1000.0f)), (Rows{2, 1}));
  EXPECT_EQ(desktop::grid_row_sizes(3, desktop::figure_columns(899.0f)), (Rows{1, 1, 1}));
  EXPECT_EQ(desktop::grid_row_sizes(4, 2), (Rows{2, 2}));
  EXPECT_EQ(desktop::grid_row_sizes(0, 2), Rows{});
  EXPECT_EQ(desktop::grid_row_sizes(7, 3), (Rows{3, 3, 1}));
  // A column count of 0 is treated as 1, so 2 figures make two rows of one.
  EXPECT_EQ(desktop::grid_row_sizes(2, 0), (Rows{1, 1}));  // never fewer than one column
}

// The width is the smaller of the room and four fifths of the pixel width, and the height keeps
// the pixel aspect ratio. For 1040 by 640 pixels in 1000 points of room, 0.8 × 1040 = 832 by 512.
// In 400 points the room limits it to 400 by 400 × 640 / 1040. A zero pixel dimension or negative
// room gives 0 by 0.
TEST(FiguresPanelTest, ImagesShowAtMostFourFifthsOfTheirPixelsAndKeepTheirShape) {
  const struct {
    float room;
    int w, h;
    float width, height;
  } cases[] = {
      {1000.0f, 1040, 640, 832.0f, 512.0f},  // 520-point view box at scale 2: 1.6 times its size
      {400.0f, 1040, 640, 400.0f, 400.0f * 640.0f / 1040.0f},
      {832.0f, 1040, 520, 832.0f, 416.0f},
      {500.0f, 0, 640, 0.0f, 0.0f},  // no pixels: no image
      {500.0f, 640, 0, 0.0f, 0.0f},
      {-5.0f, 100, 100, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    const desktop::ImageSize size = desktop::figure_image_size(c.room, c.w, c.h);
    EXPECT_FLOAT_EQ(size.width, c.width) << c.room << " " << c.w;
    EXPECT_FLOAT_EQ(size.height, c.height) << c.room << " " << c.w;
  }
}

// The note needs an answer that exists and is solved, a page that is not busy, and no figures.
// Each step below breaks one of these conditions and restores it before breaking the next.
TEST(FiguresPanelTest, TheNoFigureNoteFollowsOnlyAFinishedSolvedAnswer) {
  desktop::CapabilityPage page;
  EXPECT_FALSE(desktop::shows_no_figure_note(page));  // nothing computed yet
  desktop::AnswerView answer;
  answer.outcome = "SOLVED";
  answer.solved = true;
  page.answer = answer;
  EXPECT_TRUE(desktop::shows_no_figure_note(page));
  page.busy = true;
  EXPECT_FALSE(desktop::shows_no_figure_note(page));
  page.busy = false;
  page.figures.push_back({});
  EXPECT_FALSE(desktop::shows_no_figure_note(page));
  page.figures.clear();
  // The answer is held through an optional-like member, so it is changed in place through ->.
  page.answer->solved = false;
  EXPECT_FALSE(desktop::shows_no_figure_note(page));
}

// One column below 720 points, two from 720 to just under 1080, and three from 1080 upward with no
// further growth.
TEST(ModelPageTest, TopicColumnsFollowTheWidthFromOneToThree) {
  const struct {
    float width;
    int columns;
  } cases[] = {
      {0.0f, 1}, {359.0f, 1}, {360.0f, 1}, {719.0f, 1}, {720.0f, 2},
      {1079.0f, 2}, {1080.0f, 3}, {1180.0f, 3}, {5000.0f, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::topic_columns(c.width), c.columns) << c.width;
}

// Reads the bundled catalog. Its seven topics at 1080 points, in three columns, give rows of 3, 3,
// 1.
TEST(ModelPageTest, TheHumanPhysiologyEntryCountsItsCapabilitiesAndTopics) {
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(desktop::model_counts_text(*model), "96 capabilities in 7 topics · version 1.0.0");
  EXPECT_EQ(desktop::grid_row_sizes(model->topics.size(), desktop::topic_columns(1080.0f)),
            (std::vector<std::size_t>{3, 3, 1}));
}

// Entries are counted across topics, not as distinct keys: k1 under A and B counts twice, making
// 3. An empty topic still counts as a topic.
TEST(ModelPageTest, AKeyListedUnderTwoTopicsCountsTwice) {
  desktop::IndexModel model;
  model.version = "2.1";
  model.topics = {{"A", {{"k1", "One", "procedure"}, {"k2", "Two", "procedure"}}},
                  {"B", {{"k1", "One", "procedure"}}},
                  {"C", {}}};
  EXPECT_EQ(desktop::listed_capabilities(model), 3u);
  EXPECT_EQ(desktop::model_counts_text(model), "3 capabilities in 3 topics · version 2.1");
  // An empty model gives zero counts and nothing after "version ".
  EXPECT_EQ(desktop::model_counts_text(desktop::IndexModel{}), "0 capabilities in 0 topics · version ");
}

}  // namespace

namespace {

// The full Unicode mapping can lengthen a string, so ß becomes SS. Accented letters map to their
// capitals, and the middle dot passes through unchanged.
TEST(PanelTextTest, HeadingsAreUpperCasedByTheFullMapping) {
  EXPECT_EQ(desktop::upper_case("Figures for these inputs"), "FIGURES FOR THESE INPUTS");
  EXPECT_EQ(desktop::upper_case("Life sciences · Physiologie générale"), "LIFE SCIENCES · PHYSIOLOGIE GÉNÉRALE");
  EXPECT_EQ(desktop::upper_case("straße"), "STRASSE");  // one letter may become two
  EXPECT_EQ(desktop::upper_case("straße ëq"), "STRASSE ËQ");
  EXPECT_EQ(desktop::upper_case(""), "");
}

}  // namespace
