// The SVG figure document: root element, style sheet, title and description,
// and the writers of escaped texts, numbers and elements the charts share.
#include "qo/figures/svg.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "qo/runtime/py.h"

namespace qo::figures {

// Embedded in every figure. The numbered variants 2 to 4 match the suffixes class_member appends,
// so series colours cycle every four.
const std::string_view kFigureStyleSheet =
    ".qop-g{stroke:#8a879455;stroke-width:1}"
    ".qop-f{fill:none;stroke:#8a8794}"
    ".qop-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".qop-l{fill:#7f7c8a;font-size:15px;font-weight:600}"
    ".qop-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".qop-c2,.qop-c3,.qop-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".qop-c2{stroke:#18a874}"
    ".qop-c3{stroke:#7a5cf0}"
    ".qop-c4{stroke:#8a8794;stroke-width:1.8}"
    ".qop-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".qop-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".qop-d{fill:#e0306f}"
    ".qop-d2{fill:#18a874}"
    ".qop-d3{fill:#7a5cf0}"
    ".qop-d4{fill:#8a8794}"
    ".qop-b{fill:#e0306f99}"
    ".qop-b2{fill:#18a87499}"
    ".qop-b3{fill:#7a5cf099}"
    ".qop-b4{fill:#8a879473}"
    ".qop-s{fill:#e0306f40}"
    ".qop-s2{fill:#18a87440}"
    ".qop-s3{fill:#7a5cf040}"
    ".qop-s4{fill:#8a879440}"
    ".qop-bt{fill:#7f7c8a;font-size:13px;font-weight:600}"
    ".qop-lt{fill:#7f7c8a;font-size:13px}"
    ".qop-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".qop-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".qop-hp{fill:#e0306f}"
    ".qop-hn{fill:#7a5cf0}"
    ".qop-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}";

namespace {

// 24 bytes hold any 64-bit size_t, which has at most 20 digits.
void append_decimal(std::string& out, std::size_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// Replaces the two placements of the clip-path placeholder that chart
// builders write; any other "CLIPID" (inside a label, say) stays as it is.
std::string place_clip_id(std::string_view body, std::string_view clip_id) {
  static constexpr std::string_view kForms[] = {"id=\"CLIPID\"", "clip-path=\"url(#CLIPID)\""};
  std::string out;
  out.reserve(body.size() + 64);
  std::size_t i = 0;
  while (i < body.size()) {
    bool replaced = false;
    for (std::string_view form : kForms) {
      if (body.substr(i, form.size()) != form) continue;
      // Only a whole attribute: the name must not be the tail of a longer one.
      if (i > 0 && body[i - 1] != ' ') continue;
      // "CLIPID" is 6 bytes long, hence at+6. For example, clip-path="url(#CLIPID)" with the id
      // qor-x-1-k becomes clip-path="url(#qor-x-1-k)".
      const std::size_t at = form.find("CLIPID");
      out.append(form.substr(0, at));
      out.append(clip_id);
      out.append(form.substr(at + 6));
      i += form.size();
      replaced = true;
      break;
    }
    // Unmatched text is copied byte by byte, so multibyte characters pass through unchanged.
    if (!replaced) out += body[i++];
  }
  return out;
}

}  // namespace

// Escapes &, <, > and the double quote, and turns newline and carriage return into character
// references. Other C0 controls are dropped. The apostrophe stays as it is, so the output suits
// text content and double-quoted attributes.
std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      switch (b) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += '\t'; break;
        default:
          if (b >= 0x20) out += static_cast<char>(b);  // other C0 controls are not XML
      }
      continue;
    }
    const std::size_t len = str_next_char(text, i);
    const std::string_view ch = text.substr(i, len);
    i += len;
    if (len == 1) {  // a byte that starts no valid sequence
      out += "\xEF\xBF\xBD";
      continue;
    }
    // U+FFFE and U+FFFF (EF BF BE / EF BF BF) are not XML characters.
    if (ch == "\xEF\xBF\xBE" || ch == "\xEF\xBF\xBF") continue;
    out.append(ch);
  }
  return out;
}

// Appends nothing and returns false for NaN or infinity. Fixed notation never uses an exponent, so
// 1e20 with 1 decimal is written as 100000000000000000000.0.
bool append_fixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) return false;
  char buf[400];  // the largest double has 309 digits before the point
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return false;
  out.append(buf, r.ptr);
  return true;
}

// Every coordinate gets exactly one decimal, so 3 is written as "3.0".
bool append_coord(std::string& out, double v) { return append_fixed(out, v, 1); }

std::optional<std::string> coord_text(double v) {
  std::string s;
  if (!append_coord(s, v)) return std::nullopt;
  return s;
}

// Collects the opening tag in open_. attr inserts values unescaped, so callers must escape them. A
// num that fails marks the element, and close and content then write nothing.
SvgElement::SvgElement(std::string_view name) : name_(name) {
  open_ += '<';
  open_ += name;
}

SvgElement& SvgElement::attr(std::string_view name, std::string_view value) {
  open_ += ' ';
  open_ += name;
  open_ += "=\"";
  open_ += value;
  open_ += '"';
  return *this;
}

SvgElement& SvgElement::num(std::string_view name, double value, int decimals) {
  open_ += ' ';
  open_ += name;
  open_ += "=\"";
  if (!append_fixed(open_, value, decimals)) ok_ = false;
  open_ += '"';
  return *this;
}

// Writes a self-closing tag. If any num failed, it returns false and leaves body untouched.
bool SvgElement::close(std::string& body) const {
  if (!ok_) return false;
  body += open_;
  body += "/>";
  return true;
}

// The text must already be escaped, because it is appended as it is between the tags.
bool SvgElement::content(std::string& body, std::string_view escaped) const {
  if (!ok_) return false;
  body += open_;
  body += '>';
  body += escaped;
  body += "</";
  body += name_;
  body += '>';
  return true;
}

// Maps the index modulo 4 to the family name for 0 and suffixes "2", "3" and "4" for 1 to 3. For
// example, ("qop-c", 5) gives "qop-c2".
std::string class_member(std::string_view family, std::size_t i) {
  std::string out(family);
  const std::size_t k = i % 4;
  if (k > 0) out += static_cast<char>('1' + k);
  return out;
}

// Nothing is added for an empty body or once out holds kMaxFigures. The id qor-<stem>-<n> names
// the title, the description and the clip path "<id>-k". The record keeps the caption with
// inputs_note appended, unescaped, while the description gets it escaped.
void svg_document(std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out,
                  std::optional<FigureBody> body) {
  if (!body) return;
  std::string caption = body->caption;
  caption += inputs_note;
  if (out.size() >= kMaxFigures) return;

  // n counts the records already in out, so the third figure added gets the id qor-<stem>-3 and
  // the slug <stem>-live-3.
  const std::size_t n = out.size() + 1;
  std::string id = "qor-";
  id += figure_stem;
  id += '-';
  append_decimal(id, n);
  std::string slug(figure_stem);
  slug += "-live-";
  append_decimal(slug, n);

  std::string svg;
  svg.reserve(body->body.size() + kFigureStyleSheet.size() + 512);
  svg += "<svg class=\"qop\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-t\" aria-describedby=\"";
  svg += id;
  svg += "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
         "width=\"520\" height=\"340\">";
  svg += "<style>";
  svg += kFigureStyleSheet;
  svg += "</style><title id=\"";
  svg += id;
  svg += "-t\">";
  svg += escape_xml(body->title);
  svg += "</title><desc id=\"";
  svg += id;
  svg += "-d\">";
  svg += escape_xml(caption);
  svg += "</desc>";
  svg += place_clip_id(body->body, id + "-k");
  svg += "</svg>";

  FigureRecord record;
  record.slug = std::move(slug);
  record.title = std::move(body->title);
  record.svg = std::move(svg);
  record.caption = std::move(caption);
  out.push_back(std::move(record));
}

}  // namespace qo::figures
