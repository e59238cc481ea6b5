// The side panel: the search box, and under it the search hits or the
// model's capabilities by topic.
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "desktop/chrome.h"
#include "desktop/search.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The text size of the topic headers and capability rows in the overview list.
constexpr float kListTextSize = 13.5f;
// The inset of a hit row's text from its frame: 8 across and 5 down, on both sides.
const ImVec2 kRowMargin(8, 5);

// A capability identified by model id and key; it is matched against the list's entries by
// comparing both.
struct Choice {
  std::string_view model;
  std::string key;
};

// A link: accent text, underlined under the pointer or keyboard focus.
bool link(const std::string& text, ImU32 colour) {
  // The position is read before the button, because the button moves the cursor on.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  // The invisible button takes the text's own size, so the clickable area is just the drawn text.
  // The text is the button's label and so also its ID.
  const bool clicked = ImGui::InvisibleButton(text.c_str(), size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddText(at, colour, text.c_str());
  if (ImGui::IsItemHovered() || ImGui::IsItemFocused()) {
    draw->AddLine(ImVec2(at.x, at.y + size.y), ImVec2(at.x + size.x, at.y + size.y), colour);
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  return clicked;
}

// One hit: title, then model and topic in the small style, each wrapping
// onto more lines rather than being cut; clickable over its whole frame.
bool hit_row(const desktop::SearchHit& hit, std::size_t index, bool highlighted, bool dark,
             const desktop::Palette& palette) {
  const float width = ImGui::GetContentRegionAvail().x;
  // The text width is held at 1 or more, so a very narrow panel never gives a zero or negative
  // wrap width.
  const float text_width = std::max(width - 2.0f * kRowMargin.x, 1.0f);
  const shell::TextStyle title{ImGui::GetFont(), ImGui::GetFontSize(), colour(palette.text)};
  const float small = desktop::kTextSizes.small;
  const shell::TextStyle place{shell::family_font(shell::kProportional, small), small, colour(palette.weak)};
  const std::string second = hit.model_display + " · " + hit.topic;
  const ImVec2 title_size = shell::measure(hit.title, title, text_width);
  const ImVec2 second_size = shell::measure(second, place, text_width);
  const float height = kRowMargin.y * 2 + title_size.y + second_size.y;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The index makes each row's "##hit" ID distinct.
  ImGui::PushID(static_cast<int>(index));
  const bool clicked = ImGui::InvisibleButton("##hit", ImVec2(width, height));
  ImGui::PopID();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The keyboard highlight wins over the hover fill, so a highlighted row looks the same under the
  // pointer.
  if (highlighted) {
    const auto fill = desktop::highlight_fill(palette, dark);
    // The fill is premultiplied; ImGui blends straight alpha, which for the
    // accent scaled evenly is the accent itself at that alpha.
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + height), colour(palette.accent, fill[3]), 6.0f);
  } else if (hovered) {
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + height), colour(palette.border, 120), 6.0f);
  }
  const ImVec2 text_at(at.x + kRowMargin.x, at.y + kRowMargin.y);
  draw->AddText(title.font, title.size, text_at, title.colour, hit.title.c_str(), nullptr, text_width);
  draw->AddText(place.font, place.size, ImVec2(text_at.x, text_at.y + title_size.y), place.colour, second.c_str(),
                nullptr, text_width);
  // A title that takes more than one line is also shown whole on one.
  if (title_size.y > title.size + 0.5f) shell::hover_text(hit.title);
  return clicked;
}

// Draws every hit, or a weak-coloured note when there are none.
void hit_list(desktop::DesktopApp& app, const std::vector<desktop::SearchHit>& hits, const desktop::Palette& palette) {
  if (hits.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.weak));
    ImGui::TextWrapped("%s", std::string(desktop::kNothingMatches).c_str());
    ImGui::PopStyleColor();
    return;
  }
  // The click is only recorded in the loop and opened after it, so every row of this frame is
  // drawn from the same state.
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const bool highlighted = i == app.highlight;
    if (hit_row(hits[i], i, highlighted, app.dark, palette)) clicked = i;
    // With one hit there is nothing to scroll. Otherwise the highlighted row is brought into view,
    // which makes the list follow the arrow keys.
    if (highlighted && hits.size() > 1) {
      ImGuiWindow* window = ImGui::GetCurrentWindow();
      ImGui::ScrollToBringRectIntoView(window, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    }
  }
  if (clicked) desktop::open_capability(app, hits[*clicked].model_id, hits[*clicked].key, true);
}

// One topic's capabilities, indented, in the list text size; a click fills `chosen`.
void topic_capabilities(const desktop::IndexModel& model, const desktop::IndexTopic& topic,
                        const std::optional<Choice>& open, bool revealing, std::optional<Choice>& chosen) {
  shell::FontScope font(shell::kProportional, kListTextSize);
  ImGui::Indent(10.0f);
  for (const desktop::IndexCapability& cap : topic.caps) {
    // A row is selected only when both the model id and the key match the open page.
    const bool selected = open && open->model == model.id && open->key == cap.key;
    ImGui::PushID(cap.key.c_str());
    if (shell::wrapping_selectable("##cap", cap.title, selected)) chosen = Choice{model.id, cap.key};
    // Centres the selected row, but only on the frame a reveal is under way.
    if (selected && revealing) ImGui::SetScrollHereY(0.5f);
    ImGui::PopID();
  }
  ImGui::Unindent(10.0f);
}

// The model's overview link and its topics; returns true when the link was
// clicked.
bool model_overview(const desktop::IndexModel& model, const std::optional<Choice>& open,
                    const std::optional<std::pair<std::string_view, std::string>>& reveal,
                    const desktop::Palette& palette, std::optional<Choice>& chosen) {
  // The link comes before the topics, so it sits at the top of the model's list.
  const bool overview = link(desktop::overview_link(model), colour(palette.accent));
  for (const desktop::IndexTopic& topic : model.topics) {
    bool revealing = false;
    // A topic is being revealed when the reveal names this model and one of this topic's
    // capabilities.
    if (reveal && reveal->first == model.id) {
      for (const desktop::IndexCapability& cap : topic.caps)
        if (cap.key == reveal->second) revealing = true;
    }
    // Forces the header open so that the revealed row is drawn and can be scrolled to.
    if (revealing) ImGui::SetNextItemOpen(true);
    // The model's id scopes the header IDs, so topics of the same name in different models stay
    // apart.
    ImGui::PushID(model.id.c_str());
    bool open_header = false;
    {
      shell::FontScope font(shell::kProportional, kListTextSize);
      // Quiet headers: the panel's own fill, a hairline when pointed at.
      ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.weak));
      ImGui::PushStyleColor(ImGuiCol_Header, colour4(palette.panel, 0.0f));
      ImGui::PushStyleColor(ImGuiCol_HeaderHovered, colour4(palette.border));
      ImGui::PushStyleColor(ImGuiCol_HeaderActive, colour4(palette.border));
      shell::LeastHeight height;
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
      open_header = ImGui::CollapsingHeader(topic.name.c_str());
      ImGui::PopStyleVar();
      // Pops the four colours pushed above.
      ImGui::PopStyleColor(4);
    }
    ImGui::PopID();
    if (open_header) topic_capabilities(model, topic, open, revealing, chosen);
  }
  return overview;
}

void overview(desktop::DesktopApp& app, const desktop::Palette& palette) {
  // The reveal is taken out of the app state, so it acts on this one frame only.
  const auto reveal = std::exchange(app.reveal, std::nullopt);
  std::optional<Choice> open;
  // Nothing is marked open when no capability page is shown or the page has no model.
  if (const desktop::CapabilityPage* page = app.capability(); page != nullptr && page->model != nullptr)
    open = Choice{page->model->model_id, page->key};
  std::optional<Choice> chosen;
  bool to_model = false;
  std::string_view model_id;
  for (const desktop::IndexModel* model : desktop::overview_models(desktop::load_catalog_index(), {hp::kModelId})) {
    // Clicks are only recorded here; if more than one link reported a click, the last model in the
    // loop wins.
    if (model_overview(*model, open, reveal, palette, chosen)) {
      to_model = true;
      model_id = model->id;
    }
  }
  // The choice is applied after every model is drawn.
  if (chosen) {
    desktop::open_capability(app, chosen->model, chosen->key, true);
    // The list stays where the user chose.
    app.reveal.reset();
  }
  // When both a capability and a model link were clicked, the model page is opened last.
  if (to_model) desktop::open_model_page(app, model_id);
}

}  // namespace

void draw_side_panel(desktop::DesktopApp& app, const desktop::Palette& palette) {
  // This ID is the one the text field gets below under the same ID stack, so the panel can tell
  // whether the field is active before it is drawn.
  const ImGuiID box = ImGui::GetID("##search");
  // ImGui's text field handles Escape itself (it puts back the text it had
  // when it took focus); the panel looks first, so Escape empties the box.
  const bool focused_before = ImGui::GetActiveID() == box;
  // Escape is taken only while the field was already active, and it is consumed before the field
  // runs.
  const bool escape = focused_before && take_key(key_index(ImGuiKey_Escape));
  if (escape) {
    ImGui::ClearActiveID();
    app.search.clear();
  }
  // A one-shot request: focus goes to the next item, the field, and the flag is cleared.
  if (app.focus_search) {
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
  }
  bool lost_focus = false;
  bool focused = false;
  {
    shell::LeastHeight height(8.0f);
    ImGui::SetNextItemWidth(-FLT_MIN);
    const std::string hint(desktop::kSearchHint);
    // Any edit moves the highlight back to the first hit.
    if (ImGui::InputTextWithHint("##search", hint.c_str(), &app.search)) app.highlight = 0;
    lost_focus = ImGui::IsItemDeactivated();
    focused = ImGui::IsItemActive();
  }

  // The hits are computed every frame, capped at the search limit, even when the list shows the
  // overview.
  const std::vector<desktop::SearchHit> hits = desktop::search_capabilities(app.search, desktop::kSearchLimit);

  desktop::SearchBoxKeys keys;
  // Escape clears the field's active state, so it counts as focused here; this way the key logic
  // still sees Escape as a key of the box.
  keys.focused = focused || escape;
  keys.down = key_pressed(key_index(ImGuiKey_DownArrow));
  keys.up = key_pressed(key_index(ImGuiKey_UpArrow));
  keys.escape = escape;
  // Enter ends the field's editing, so an Enter to open is seen as the field losing focus in the
  // same frame Enter is pressed.
  keys.lost_focus_enter = lost_focus && enter_pressed();
  const std::optional<std::size_t> open = desktop::search_box_keys(app, keys, hits.size());
  if (open) desktop::open_capability(app, hits[*open].model_id, hits[*open].key, true);

  shell::vspace(6.0f);
  // A child filling the rest of the panel, so the list scrolls on its own; the hit list's
  // scroll-into-view acts on this child.
  ImGui::BeginChild("##list", ImVec2(0, 0), false);
  // Whether the box's text calls for hits is up to shows_hits; otherwise the models' overview is
  // drawn.
  if (desktop::shows_hits(app.search))
    hit_list(app, hits, palette);
  else
    overview(app, palette);
  ImGui::EndChild();
}

}  // namespace ui
