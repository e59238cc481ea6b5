// Framed boxes, styled and rich text, equal columns and wrapping buttons.
#include "shell/widgets.h"

#include "shell/fonts.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace shell {

namespace {

// The style's own font, chosen for its size; without one, the current
// font's family baked at the nearest larger size, so that text is scaled
// down, never up.
ImFont* font_of(const TextStyle& style) {
  // A font without a config or with an unnamed one cannot be matched to a family, so it is used as
  // it is; otherwise the config's name picks the family, since install_fonts names every face
  // after its family.
  if (style.font != nullptr) return style.font;
  ImFont* font = ImGui::GetFont();
  if (font->ConfigData == nullptr || font->ConfigData->Name[0] == '\0') return font;
  ImFont* baked = family_font(font->ConfigData->Name, style.size);
  return baked != nullptr ? baked : font;
}

// The least height of buttons and one-line text fields.
float widget_height_points = 26.0f;

// The look's own font, else the proportional family at look.size, else the current font when
// nothing is baked.
ImFont* button_font(const ButtonLook& look) {
  if (look.font != nullptr) return look.font;
  ImFont* font = family_font(kProportional, look.size);
  return font != nullptr ? font : ImGui::GetFont();
}

// A frameless button is its text alone, without padding beside it.
ImVec2 button_padding(const ButtonLook& look) {
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return look.frame ? pad : ImVec2(0.0f, pad.y);
}

// A colour of the theme as set, before anything the callers pushed.
ImVec4 theme_colour(ImGuiCol which) {
  // Each ColorStack entry holds the value that its push replaced, so the first entry for this
  // colour holds the theme's value from before any push.
  for (const ImGuiColorMod& pushed : GImGui->ColorStack)
    if (pushed.Col == which) return pushed.BackupValue;
  return ImGui::GetStyle().Colors[which];
}

// A style colour of 0 means the current text colour.
ImU32 colour_of(const TextStyle& style) {
  return style.colour != 0 ? style.colour : ImGui::GetColorU32(ImGuiCol_Text);
}

// What a run of a rich text draws with, found once per run.
struct RunFace {
  // Resolved once per run with font_of, not once per piece.
  ImFont* font;
  float ascent;  // in points at the run's size
  ImU32 colour;
};

// A laid-out piece of a run on one line.
struct Piece {
  // begin and end point into the run's text, which must outlive the layout; run indexes both runs
  // and faces, line indexes lines, and x is the offset in points from the left edge.
  const char* begin;
  const char* end;
  std::size_t run;
  float x;
  std::size_t line;
};

struct Line {
  // ascent and height are the largest over the runs that place text on the line; top is set only
  // after all lines are known.
  float ascent = 0.0f;
  float height = 0.0f;
  float top = 0.0f;
};

}  // namespace

// A wrap position below zero means no wrapping is in force, and then this text wraps at the
// window's edge; otherwise the caller's wrap position is kept.
void styled_text(std::string_view text, const TextStyle& style) {
  // In points whatever the framebuffer's pixels per point.
  FontScope font(font_of(style), style.size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour_of(style));
  const float wrap = ImGui::GetCurrentWindow()->DC.TextWrapPos;
  if (wrap < 0.0f) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap < 0.0f) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

// Measures at style.size with the font styled_text would draw with; CalcTextSizeA takes the size
// directly, so no font is pushed, and wrap_width 0 means no wrapping.
ImVec2 measure(std::string_view text, const TextStyle& style, float wrap_width) {
  return font_of(style)->CalcTextSizeA(style.size, FLT_MAX, wrap_width, text.data(), text.data() + text.size());
}

// Two passes: each run is broken into pieces on lines while every line records its tallest ascent
// and size, then the lines are stacked and each piece is drawn so that all pieces on a line share
// one baseline at the line's top plus its ascent. Returns the size reserved.
ImVec2 rich_text(const std::vector<TextRun>& runs, float wrap_width) {
  wrap_width = std::max(wrap_width, 1.0f);
  std::vector<RunFace> faces;
  faces.reserve(runs.size());
  for (const TextRun& run : runs) {
    ImFont* font = font_of(run.style);
    // Ascent in points: the font's baked ascent scaled by size over its baked size, so an ascent
    // of 13 in a font baked at 14.5 becomes 26 at size 29.
    faces.push_back({font, font->Ascent * run.style.size / font->FontSize, colour_of(run.style)});
  }
  std::vector<Piece> pieces;
  std::vector<Line> lines(1);
  float x = 0.0f;
  float widest = 0.0f;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const TextRun& run = runs[r];
    const RunFace& face = faces[r];
    ImFont* font = face.font;
    const float scale = run.style.size / font->FontSize;
    const char* p = run.text.data();
    const char* end = p + run.text.size();
    // The run's first piece lands on the current line, so that line grows to fit the run; the
    // reference is only used before the push_back below can move lines.
    Line& first = lines.back();
    if (p != end || run.text.empty()) {
      first.ascent = std::max(first.ascent, face.ascent);
      first.height = std::max(first.height, run.style.size);
    }
    while (p < end) {
      const float room = wrap_width - x;
      // Searches for the break point at this run's scale within the room left on the line.
      const char* stop = font->CalcWordWrapPositionA(scale, p, end, room);
      // At the start of a line a piece always takes at least one character;
      // elsewhere a word that does not fit starts the next line.
      if (stop == p && x == 0.0f) stop = p + std::max(1, static_cast<int>(ImTextCountUtf8BytesFromChar(p, end)));
      if (stop > p) {
        const float w = font->CalcTextSizeA(run.style.size, FLT_MAX, 0.0f, p, stop).x;
        // Half a point of slack absorbs rounding between the wrap search and the measured width; a
        // piece that still overflows a line that already holds text moves whole to the next line.
        if (x > 0.0f && w > room + 0.5f) {
          stop = p;  // nothing of this piece fits here
        } else {
          pieces.push_back({p, stop, r, x, lines.size() - 1});
          x += w;
          widest = std::max(widest, x);
        }
      }
      // The run ends here; the next run continues on this line from x.
      if (stop >= end) break;
      // Next line: skip the blanks where it broke.
      p = stop;
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      // A new line starts with the ascent and height of the run that breaks onto it, and later
      // runs on it can raise them.
      lines.push_back({face.ascent, run.style.size, 0.0f});
      x = 0.0f;
    }
  }
  // Lines stack with no extra spacing, each top being the sum of the heights above: heights 14.5
  // and 22 give tops 0 and 14.5 and a total of 36.5.
  float y = 0.0f;
  for (Line& line : lines) {
    line.top = y;
    y += line.height;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const Piece& piece : pieces) {
    const Line& line = lines[piece.line];
    const RunFace& face = faces[piece.run];
    // Each piece is lowered by its line's ascent less its own, so that mixed sizes share one
    // baseline.
    const ImVec2 at(origin.x + piece.x, origin.y + line.top + line.ascent - face.ascent);
    draw->AddText(face.font, runs[piece.run].style.size, at, face.colour, piece.begin, piece.end);
  }
  const ImVec2 size(widest, y);
  // Reserves the laid-out area so that later items follow below it.
  ImGui::Dummy(size);
  return size;
}

// body is drawn first into the upper channel so that its height is known; the fill and stroke then
// go into the lower channel, sized to the content plus the margins, and the merge leaves the frame
// underneath.
void box(const char* id, float width, const BoxStyle& style, const std::function<void()>& body) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImGui::PushID(id);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float inner = std::max(width - 2.0f * style.margin_x, 1.0f);
  // The content goes to the upper layer, the frame measured around it below.
  ImDrawListSplitter layers;
  layers.Split(draw, 2);
  layers.SetCurrentChannel(draw, 1);
  const ImVec2 content(origin.x + style.margin_x, origin.y + style.margin_y);
  ImGui::SetCursorScreenPos(content);
  ImGui::BeginGroup();
  // The wrap and item widths keep body within the inner width, which is width less both side
  // margins.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
  ImGui::PushItemWidth(inner);
  ImGui::Dummy(ImVec2(inner, 0.0f));  // the group spans the inner width
  // The content starts at the margin, not an item spacing below the spacer.
  ImGui::SetCursorScreenPos(content);
  body();
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The group ends at body's last item, and the bottom margin is added below it.
  const float bottom = ImGui::GetItemRectMax().y + style.margin_y;
  layers.SetCurrentChannel(draw, 0);
  const ImVec2 end(origin.x + width, bottom);
  if (style.fill != 0) draw->AddRectFilled(origin, end, style.fill, style.radius);
  if (style.stroke != 0) draw->AddRect(origin, end, style.stroke, style.radius, 0, style.stroke_width);
  layers.Merge(draw);
  // Back to the box's top left, so that one Dummy reserves the whole framed area and later layout
  // sees the box as one item of its full size.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, bottom - origin.y));
  vspace(style.space_after);
  ImGui::PopID();
}

// Cells are equal in width: a width of 300, a gap of 12 and 3 columns give cells 92 wide at x 0,
// 104 and 208. Only the first columns cells of count are drawn.
void grid_row(int columns, float width, float gap, std::size_t count, float space_after,
              const std::function<void(std::size_t, float)>& cell) {
  columns = std::max(columns, 1);
  const float cell_width = std::max((width - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns), 1.0f);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float bottom = origin.y;
  for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(columns); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + static_cast<float>(i) * (cell_width + gap), origin.y));
    ImGui::PushID(static_cast<int>(i));
    ImGui::BeginGroup();
    cell(i, cell_width);
    ImGui::EndGroup();
    ImGui::PopID();
    // The row is as tall as its tallest cell.
    bottom = std::max(bottom, ImGui::GetItemRectMax().y);
  }
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, bottom - origin.y));
  vspace(space_after);
}

// One global value, read by layout_button, field_baseline and LeastHeight in every window.
void set_widget_height(float height) { widget_height_points = height; }

float widget_height() { return widget_height_points; }

// The text wraps within max_width less the padding; the button is the text plus padding, at most
// max_width and at least least.x wide, and at least least.y and the widget height tall.
ButtonLayout layout_button(std::string_view text, const ButtonLook& look) {
  const ImVec2 pad = button_padding(look);
  ImFont* font = button_font(look);
  const float text_room = std::max(look.max_width - 2.0f * pad.x, 1.0f);
  ButtonLayout out;
  out.text = font->CalcTextSizeA(look.size, FLT_MAX, text_room, text.data(), text.data() + text.size());
  out.size.x = std::max(std::min(out.text.x + 2.0f * pad.x, std::max(look.max_width, 1.0f)), look.least.x);
  out.size.y = std::max({out.text.y + 2.0f * pad.y, look.least.y, widget_height()});
  const float text_ascent = font->Ascent * look.size / font->FontSize;
  // A non-negative baseline puts the text's baseline there; otherwise the text is centred: a
  // height of 26, text 14 tall and an ascent of 11 give text_top 6 and baseline 17.
  if (look.baseline >= 0.0f) {
    out.baseline = look.baseline;
    out.text_top = look.baseline - text_ascent;
  } else {
    out.text_top = (out.size.y - out.text.y) * 0.5f;
    out.baseline = out.text_top + text_ascent;
  }
  return out;
}

bool button(const char* id, std::string_view text, const ButtonLook& look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ButtonLayout layout = layout_button(text, look);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end(at.x + layout.size.x, at.y + layout.size.y);
  // The invisible button supplies the click, hover and active states, and the frame and text are
  // then drawn over its rectangle.
  const bool clicked = ImGui::InvisibleButton(id, layout.size);
  if (look.frame) {
    const ImGuiCol fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                          : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                   : ImGuiCol_Button;
    ImGui::RenderNavHighlight(ImRect(at, end), ImGui::GetItemID());
    // The fill and, at the style's frame border size, the outline.
    ImGui::RenderFrame(at, end, ImGui::GetColorU32(fill), true, style.FrameRounding);
  }
  const float pad_x = button_padding(look).x;
  const float text_room = std::max(look.max_width - 2.0f * pad_x, 1.0f);
  // The text is centred across the button but never starts closer to the left edge than the
  // padding.
  const ImVec2 text_at(at.x + std::max(pad_x, (layout.size.x - layout.text.x) * 0.5f),
                       at.y + layout.text_top);
  ImGui::GetWindowDrawList()->AddText(button_font(look), look.size, text_at, ImGui::GetColorU32(ImGuiCol_Text),
                                      text.data(), text.data() + text.size(), text_room);
  return clicked;
}

bool wrapping_button(const char* id, std::string_view text, float max_width, float size) {
  ButtonLook look;
  look.size = size;
  look.max_width = max_width;
  return button(id, text, look);
}

// A label with buttons flowing after it, each on the current line while it fits; returns the index
// of the button clicked this frame, if any.
std::optional<std::size_t> wrapping_button_row(std::string_view label, const TextStyle& label_style,
                                               const std::vector<std::string>& buttons, float size) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float line = room();
  const ImVec2 label_size = measure(label, label_style, line);
  ButtonLook look;
  look.size = size;
  // The first button shares the label's line by the rule of same_line_or_wrap;
  // then the label takes the baseline of that button's text.
  if (!buttons.empty() && label_size.y <= label_style.size + 0.5f) {
    const float beside = line - label_size.x - spacing;
    // same_line_or_wrap allows an overflow of one item spacing, so the same slack is allowed here.
    if (layout_button(buttons[0], look).size.x <= beside + spacing) {
      ButtonLook first = look;
      first.max_width = beside;
      text_on_baseline(layout_button(buttons[0], first).baseline, label_style);
    }
  }
  styled_text(label, label_style);
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Each button is measured unwrapped to decide whether it stays on the line, then drawn wrapped
    // to the room left there.
    look.max_width = 1e9f;
    same_line_or_wrap(layout_button(buttons[i], look).size.x);
    look.max_width = room();
    if (button("##b", buttons[i], look)) clicked = i;
    ImGui::PopID();
  }
  return clicked;
}

float ascent(const TextStyle& style) {
  const ImFont* font = font_of(style);
  return font->Ascent * style.size / font->FontSize;
}

void text_on_baseline(float baseline, const TextStyle& style) {
  // The next text on this line is lowered so that its baseline falls at baseline below the line's
  // top; the offset is never negative.
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = std::max(baseline - ascent(style), 0.0f);
}

// The baseline in a one-line field at the current font size: the vertical padding LeastHeight
// sets, plus the ascent.
float field_baseline() {
  const float size = ImGui::GetFontSize();
  const float pad = std::max(ImGui::GetStyle().FramePadding.y, (widget_height() - size) * 0.5f);
  // With no font and colour 0, font_of takes the current font's family baked at size.
  return pad + ascent({nullptr, size, 0});
}

// Vertical padding that makes a one-line field at least the widget height tall: a height of 26 and
// a font of 14.5 give 5.75, unless the style's padding is larger. A negative padding_x keeps the
// style's horizontal padding.
LeastHeight::LeastHeight(float padding_x) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float x = padding_x >= 0.0f ? padding_x : style.FramePadding.x;
  const float y = std::max(style.FramePadding.y, (widget_height() - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(x, y));
}

LeastHeight::~LeastHeight() { ImGui::PopStyleVar(); }

bool wrapping_selectable(const char* id, std::string_view text, bool selected) {
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 text_size = font->CalcTextSizeA(size, FLT_MAX, width, begin, end);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushID(id);
  // The selectable spans the full width and the wrapped text's height, and the text is drawn over
  // it afterwards, wrapped at the same width.
  const bool clicked = ImGui::Selectable("##selectable", selected, 0, ImVec2(width, text_size.y));
  ImGui::PopID();
  ImGui::GetWindowDrawList()->AddText(font, size, at, ImGui::GetColorU32(ImGuiCol_Text), begin, end, width);
  return clicked;
}

void hover_text(std::string_view text, ImGuiHoveredFlags flags, float wrap_width) {
  if (!ImGui::IsItemHovered(flags)) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::BeginTooltip();
  {
    // The default font is the body text's.
    FontScope font(io.FontDefault, io.FontDefault->FontSize * io.FontGlobalScale);
    // The theme's own text colour, so that a colour pushed for the item does not tint its tooltip.
    ImGui::PushStyleColor(ImGuiCol_Text, theme_colour(ImGuiCol_Text));
    if (wrap_width > 0.0f) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (wrap_width > 0.0f) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
  ImGui::EndTooltip();
}

// The room from the cursor to the wrap position when one is set, as inside a box, else the content
// region's available width; never less than one point.
float room() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float wrap = window->DC.TextWrapPos;
  // The cursor in window coordinates with scrolling added back, the same coordinates that
  // TextWrapPos uses.
  const float x = window->DC.CursorPos.x - window->Pos.x + window->Scroll.x;
  if (wrap > 0.0f) return std::max(wrap - x, 1.0f);
  return std::max(ImGui::GetContentRegionAvail().x, 1.0f);
}

// Measured before SameLine, while the cursor is still at the start of the next line: the item
// stays beside the last one when its right edge reaches at most one item spacing past the room's
// edge. Returns whether it stayed.
bool same_line_or_wrap(float width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float right = ImGui::GetItemRectMax().x + spacing + width;
  const float edge = ImGui::GetCursorScreenPos().x + room();
  ImGui::SameLine();
  if (right <= edge + spacing) return true;
  // After SameLine, NewLine moves the cursor to the start of the next line.
  ImGui::NewLine();
  return false;
}

// Moving the cursor directly has no height of its own, so vspace calls in a row do not add up.
void vspace(float height) {
  // Measured from the bottom of the item above, so that a second call
  // replaces the first instead of adding to it.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, ImGui::GetItemRectMax().y + height));
}

}  // namespace shell
