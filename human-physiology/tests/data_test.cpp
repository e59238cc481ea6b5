// The three embedded documents are generated from one source; these tests
// check that they agree with each other as the engine, the question reader
// and the desktop expect.
#include "hp/data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "qo/runtime/floattext.h"
#include "qo/runtime/json.h"
#include "qo/engine/pack.h"
#include "qo/engine/units.h"

namespace {

using qo::Json;

// Parses one embedded text. On failure it records a non-fatal failure and returns an empty Json,
// so each test that uses it fails on its own checks instead of halting the run.
Json parse_or_fail(std::string_view text, const char* what) {
  auto r = qo::parse_json(text);
  if (auto* e = std::get_if<qo::JsonError>(&r)) {
    ADD_FAILURE() << what << " does not parse: " << e->text();
    return {};
  }
  return std::get<Json>(r);
}

// The text is parsed once on first use and the result is shared by every test; doc() and
// index_entry() work the same way.
const Json& pack() {
  static const Json j = parse_or_fail(hp::pack_text(), "the pack");
  return j;
}
const Json& doc() {
  static const Json j = parse_or_fail(hp::model_document_text(), "the model document");
  return j;
}
// The catalog index is an array that must hold exactly one entry. Any other shape yields an empty
// Json, so later lookups on it find nothing.
const Json& index_entry() {
  static const Json j = [] {
    Json all = parse_or_fail(hp::catalog_index_text(), "the catalog index");
    if (!all.is_array() || all.items().size() != 1) {
      ADD_FAILURE() << "the catalog index holds one entry, this model's";
      return Json{};
    }
    return all.items()[0];
  }();
  return j;
}

// Returns an empty string when the key is absent or its value is not text, so a mismatch shows up
// as a failed comparison rather than a crash.
std::string text_of(const Json& obj, std::string_view key) {
  const Json* v = obj.get(key);
  return v && v->is_string() ? v->as_string() : std::string();
}


// Non-text items become the marker "<not text>" so they stay visible in compared vectors. A
// missing or non-array list gives an empty vector.
std::vector<std::string> texts(const Json* list) {
  std::vector<std::string> out;
  if (list && list->is_array())
    for (const Json& x : list->items()) out.push_back(x.is_string() ? x.as_string() : "<not text>");
  return out;
}

const Json& procedures() {
  // A static empty array stands in when the pack has no procedures list, so callers can always
  // iterate over the result.
  static const Json empty = Json::array();
  const Json* p = pack().get("procedures");
  return p && p->is_array() ? *p : empty;
}

// Maps each procedure key to its entry in the cached pack. The pointers stay valid because pack()
// keeps its parse for the whole run. A repeated key keeps its last entry, and the uniqueness test
// catches that case.
std::map<std::string, const Json*> procedure_map() {
  std::map<std::string, const Json*> m;
  for (const Json& p : procedures().items()) m[text_of(p, "key")] = &p;
  return m;
}

// Collects the symbol of every declared input of one procedure. A procedure with no inputs list
// gives an empty set.
std::set<std::string> input_symbols(const Json& proc) {
  std::set<std::string> s;
  if (const Json* in = proc.get("inputs"))
    for (const Json& i : in->items()) s.insert(text_of(i, "symbol"));
  return s;
}

// Index capabilities in display order: (topic, key, title, kind).
struct IndexCap {
  std::string topic, key, title, kind;
};
// Each index capability is a triple [key, title, kind] nested under a topic object, and the topic
// name is copied into every IndexCap. Entries of another size are reported and skipped. A missing
// topics list gives an empty result, and the order of the index is kept.
std::vector<IndexCap> index_caps() {
  std::vector<IndexCap> out;
  const Json* topics = index_entry().get("topics");
  if (!topics) return out;
  for (const Json& t : topics->items()) {
    for (const Json& c : t.get("caps")->items()) {
      const auto& a = c.items();
      EXPECT_EQ(a.size(), 3u);
      if (a.size() == 3) out.push_back({text_of(t, "name"), a[0].as_string(), a[1].as_string(), a[2].as_string()});
    }
  }
  return out;
}

// Titles are ASCII; case-insensitive order is the order of the lower-cased texts.
std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The pack, the model document and the index entry must carry the same model id and version. The
// pack and the document must also name the same distribution.
TEST(ModelData, DocumentsCarryTheModelIdentity) {
  EXPECT_EQ(text_of(pack(), "model"), "human_physiology");
  EXPECT_EQ(text_of(pack(), "distribution"), "human-physiology-morvane");
  EXPECT_EQ(text_of(pack(), "version"), "1.0.0");
  ASSERT_TRUE(pack().get("relations") && pack().get("relations")->is_array());
  EXPECT_TRUE(pack().get("relations")->items().empty());
  EXPECT_EQ(text_of(doc(), "id"), "human_physiology");
  EXPECT_EQ(text_of(doc(), "display"), "Human Physiology");
  EXPECT_EQ(text_of(doc(), "dist"), "human-physiology-morvane");
  EXPECT_EQ(text_of(doc(), "version"), "1.0.0");
  EXPECT_EQ(text_of(index_entry(), "id"), "human_physiology");
  EXPECT_EQ(text_of(index_entry(), "display"), "Human Physiology");
  EXPECT_EQ(text_of(index_entry(), "field"), "Life Sciences");
  EXPECT_EQ(text_of(index_entry(), "version"), "1.0.0");
  EXPECT_FALSE(text_of(index_entry(), "summary").empty());
}

// Keys are gathered from all three documents and compared as sets. The size checks first catch
// duplicates, which a set alone would hide.
TEST(ModelData, TheThreeDocumentsHoldTheSameCapabilities) {
  std::vector<std::string> pack_keys;
  for (const Json& p : procedures().items()) pack_keys.push_back(text_of(p, "key"));
  std::set<std::string> pack_set(pack_keys.begin(), pack_keys.end());
  EXPECT_EQ(pack_set.size(), pack_keys.size()) << "a procedure key is used twice";

  std::set<std::string> doc_set;
  // The document holds its capabilities as object members keyed by capability key, so the member
  // names are the keys.
  for (const auto& [k, v] : doc().get("caps")->members()) doc_set.insert(k);
  std::set<std::string> index_set;
  std::vector<IndexCap> caps = index_caps();
  for (const IndexCap& c : caps) index_set.insert(c.key);
  EXPECT_EQ(index_set.size(), caps.size()) << "a capability is listed twice in the index";
  EXPECT_EQ(pack_set, doc_set);
  EXPECT_EQ(pack_set, index_set);

  // The document's topics are the index's topics, key for key.
  const Json* dt = doc().get("topics");
  const Json* it = index_entry().get("topics");
  ASSERT_TRUE(dt && it);
  ASSERT_EQ(dt->items().size(), it->items().size());
  for (std::size_t i = 0; i < dt->items().size(); ++i) {
    EXPECT_EQ(text_of(dt->items()[i], "name"), text_of(it->items()[i], "name"));
    // Document topics list bare keys while index topics list triples, so only the first element of
    // each triple is compared, and in order.
    std::vector<std::string> a = texts(dt->items()[i].get("caps")), b;
    for (const Json& c : it->items()[i].get("caps")->items()) b.push_back(c.items()[0].as_string());
    EXPECT_EQ(a, b) << text_of(dt->items()[i], "name");
  }
}

TEST(ModelData, TopicsComeInDisplayOrderWithTheirCounts) {
  // These counts sum to 5 + 6 + 26 + 8 + 12 + 12 + 27 = 96, which is the procedure total asserted
  // below.
  const std::vector<std::pair<std::string, std::size_t>> want = {
      {"Body composition", 5}, {"Body fluids", 6}, {"Cardiovascular", 26}, {"Metabolism", 8},
      {"Nerve and muscle", 12}, {"Renal", 12}, {"Respiratory", 27}};
  const Json* topics = index_entry().get("topics");
  ASSERT_TRUE(topics && topics->is_array());
  ASSERT_EQ(topics->items().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(text_of(topics->items()[i], "name"), want[i].first);
    EXPECT_EQ(topics->items()[i].get("caps")->items().size(), want[i].second) << want[i].first;
  }
  EXPECT_EQ(procedures().items().size(), 96u);
  // The forms are counted across all procedures together, not per procedure.
  EXPECT_EQ(pack().get("forms")->items().size(), 490u);
}

// The pack lists the respiratory procedures first, then the cardiovascular
// ones, then the rest.
TEST(ModelData, PackOrderGroupsTheAreas) {
  const auto& procs = procedures().items();
  ASSERT_EQ(procs.size(), 96u);
  for (std::size_t i = 0; i < procs.size(); ++i) {
    std::string topic = text_of(procs[i], "topic");
    // The area is the text before the first " / ". When there is no separator, find returns npos
    // and the whole topic is kept. The areas are lower case, unlike the index topic names.
    std::string area = topic.substr(0, topic.find(" / "));
    // Positions 0–26 hold the 27 respiratory procedures and positions 27–52 hold the 26
    // cardiovascular ones, matching the topic counts above.
    if (i < 27) {
      EXPECT_EQ(area, "respiratory") << text_of(procs[i], "key");
    } else if (i < 53) {
      EXPECT_EQ(area, "cardiovascular") << text_of(procs[i], "key");
    } else {
      EXPECT_TRUE(area != "respiratory" && area != "cardiovascular") << text_of(procs[i], "key");
    }
  }
  EXPECT_EQ(text_of(procs[0], "key"), "hp_alveolar_gas_equation");
}

// Every index entry must be a procedure whose title equals both its pack name and its document
// name.
TEST(ModelData, IndexTitlesAreNamesInCaseInsensitiveOrder) {
  auto procs = procedure_map();
  std::vector<IndexCap> caps = index_caps();
  for (const IndexCap& c : caps) {
    EXPECT_EQ(c.kind, "procedure") << c.key;
    ASSERT_TRUE(procs.count(c.key)) << c.key;
    EXPECT_EQ(c.title, text_of(*procs[c.key], "name")) << c.key;
    const Json* cap = doc().get("caps")->get(c.key);
    ASSERT_TRUE(cap) << c.key;
    EXPECT_EQ(c.title, text_of(*cap, "name")) << c.key;
  }
  // Order restarts at each topic, so a pair that straddles a topic boundary is skipped rather than
  // compared.
  for (std::size_t i = 1; i < caps.size(); ++i) {
    if (caps[i].topic != caps[i - 1].topic) continue;
    EXPECT_LE(folded(caps[i - 1].title), folded(caps[i].title)) << caps[i - 1].title << " | " << caps[i].title;
  }
}

// Each document entry must be a procedure with no target, and its conditions must equal the pack's
// assumptions text for text.
TEST(ModelData, DocumentEntriesMirrorTheirProcedures) {
  for (const Json& p : procedures().items()) {
    std::string key = text_of(p, "key");
    const Json* cap = doc().get("caps")->get(key);
    ASSERT_TRUE(cap) << key;
    EXPECT_EQ(text_of(*cap, "kind"), "procedure") << key;
    EXPECT_EQ(cap->get("target"), nullptr) << key;
    EXPECT_EQ(texts(cap->get("conditions")), texts(p.get("assumptions"))) << key;
    // outputs: same symbols and meanings, in the same order
    const auto& po = p.get("outputs")->items();
    const auto& co = cap->get("outputs")->items();
    ASSERT_EQ(po.size(), co.size()) << key;
    for (std::size_t i = 0; i < po.size(); ++i) {
      EXPECT_EQ(text_of(po[i], "symbol"), text_of(co[i], "symbol")) << key;
      EXPECT_EQ(text_of(po[i], "meaning"), text_of(co[i], "meaning")) << key;
      // Document outputs carry no unit. Each pack output must have an expr member whose value is
      // null, not one that is missing.
      EXPECT_EQ(text_of(co[i], "unit"), "") << key;
      ASSERT_TRUE(po[i].get("expr")) << key;
      EXPECT_TRUE(po[i].get("expr")->is_null()) << key;
    }
    std::set<std::string> outs;
    for (const Json& o : po) outs.insert(text_of(o, "symbol"));
    // The procedure's primary symbol must name one of its own outputs.
    EXPECT_TRUE(outs.count(text_of(p, "primary"))) << key << ": the primary output is not an output";
    // equation runs are [text, flag] with a flag of 0..255
    for (const Json& run : cap->get("eq")->items()) {
      ASSERT_TRUE(run.is_array() && run.items().size() == 2) << key;
      EXPECT_TRUE(run.items()[0].is_string()) << key;
      ASSERT_TRUE(run.items()[1].is_number()) << key;
      // The flag is read from the number's text with stoi and must fit in one byte, from 0 to 255.
      int flag = std::stoi(run.items()[1].number_text());
      EXPECT_TRUE(flag >= 0 && flag <= 255) << key;
    }
  }
}

// Every symbol in the worked example must be a declared input. Every input flagged required must
// appear in the example.
TEST(ModelData, WorkedExampleKeysAreInputsAndCoverTheRequiredOnes) {
  for (const Json& p : procedures().items()) {
    std::string key = text_of(p, "key");
    const Json* example = doc().get("caps")->get(key)->get("example");
    ASSERT_TRUE(example && example->is_object()) << key;
    std::set<std::string> inputs = input_symbols(p);
    for (const auto& [sym, pair] : example->members()) {
      EXPECT_TRUE(inputs.count(sym)) << key << ": " << sym << " is not an input";
      ASSERT_TRUE(pair.is_array() && pair.items().size() == 2) << key << ": " << sym;
      EXPECT_TRUE(pair.items()[0].is_string() && !pair.items()[0].as_string().empty()) << key;
      // The unit slot of each [value, unit] pair must be empty text, because the value is already
      // given in SI.
      EXPECT_EQ(pair.items()[1], Json("")) << key << ": the example is in SI units";
    }
    for (const Json& in : p.get("inputs")->items()) {
      const Json* required = in.get("required");
      // Only inputs whose required flag is a true boolean are demanded. Inputs with no flag or a
      // non-boolean flag may be left out.
      if (required && required->is_bool() && required->as_bool()) {
        EXPECT_TRUE(example->get(text_of(in, "symbol"))) << key << " lacks " << text_of(in, "symbol");
      }
    }
  }
}

TEST(ModelData, InputsUseDeclaredKindsAndTypes) {
  const Json* kinds = pack().get("kinds");
  ASSERT_TRUE(kinds && kinds->is_object());
  for (const auto& [name, k] : kinds->members()) {
    // Each kind must list exactly eight dim entries and name a non-empty unit.
    EXPECT_EQ(texts(k.get("dim")).size(), 8u) << name;
    EXPECT_FALSE(text_of(k, "unit").empty()) << name;
  }
  for (const Json& p : procedures().items()) {
    for (const Json& in : p.get("inputs")->items()) {
      std::string kind = text_of(in, "kind"), type = text_of(in, "type");
      // An input's kind is either the plain "number" or a name declared under kinds. Its type is
      // one of four words.
      EXPECT_TRUE(kind == "number" || kinds->get(kind)) << text_of(p, "key") << ": " << kind;
      EXPECT_TRUE(type == "number" || type == "choice" || type == "integer" || type == "vector")
          << text_of(p, "key") << ": " << type;
      // A choice input must list at least one choice, and an input of any other type must list
      // none.
      EXPECT_EQ(type == "choice", !texts(in.get("choices")).empty()) << text_of(p, "key");
    }
  }
}

// A procedure has one or two templates. The document's worked question equals the first template,
// and the procedure's questions start with all of its templates in the same order.
TEST(ModelData, TheWorkedQuestionIsTheFirstTemplate) {
  for (const Json& p : procedures().items()) {
    std::string key = text_of(p, "key");
    std::vector<std::string> templates = texts(p.get("templates"));
    std::vector<std::string> questions = texts(p.get("questions"));
    ASSERT_FALSE(templates.empty()) << key;
    EXPECT_LE(templates.size(), 2u) << key;
    EXPECT_EQ(text_of(*doc().get("caps")->get(key), "question"), templates[0]) << key;
    ASSERT_GE(questions.size(), templates.size()) << key;
    EXPECT_TRUE(std::equal(templates.begin(), templates.end(), questions.begin())) << key;
  }
}

// Every form is walked once to group its question and count its outcome by key. The per-procedure
// checks then run in the second loop.
TEST(ModelData, FormsDocumentEveryQuestionWithDeclaredInputs) {
  auto procs = procedure_map();
  std::map<std::string, std::vector<std::string>> questions_by_key;
  std::map<std::string, std::map<std::string, int>> outcomes_by_key;
  const Json* forms = pack().get("forms");
  ASSERT_TRUE(forms && forms->is_array());
  for (const Json& f : forms->items()) {
    std::string key = text_of(f, "key"), q = text_of(f, "q"), outcome = text_of(f, "outcome");
    ASSERT_TRUE(procs.count(key)) << q;
    questions_by_key[key].push_back(q);
    outcomes_by_key[key][outcome]++;
    // A form that is not solved must use one of the three failure outcomes and must carry no
    // inputs.
    if (outcome != "SOLVED") {
      EXPECT_TRUE(outcome == "NEEDS_INPUT" || outcome == "UNRECOGNIZED_FORMAT" || outcome == "INVALID_INPUT")
          << q;
      EXPECT_EQ(f.get("inputs"), nullptr) << q;
      continue;
    }
    std::set<std::string> declared = input_symbols(*procs[key]);
    const Json* inputs = f.get("inputs");
    ASSERT_TRUE(inputs && inputs->is_object() && !inputs->members().empty()) << q;
    for (const auto& [sym, v] : inputs->members()) EXPECT_TRUE(declared.count(sym)) << q << ": " << sym;
    const Json* checks = f.get("checks");
    ASSERT_TRUE(checks && checks->is_array()) << q;
    for (const Json& c : checks->items()) {
      const Json* ci = c.get("inputs");
      ASSERT_TRUE(ci && ci->is_object()) << q;
      // A check copy must reword the question, not repeat it.
      EXPECT_NE(text_of(c, "q"), q);
      // a check changes exactly one of the form's inputs
      ASSERT_EQ(ci->members().size(), inputs->members().size()) << q;
      int changed = 0;
      for (const auto& [sym, v] : ci->members()) {
        const Json* orig = inputs->get(sym);
        ASSERT_TRUE(orig) << q << ": " << sym;
        // Values are compared as Json, so "70 kg" and "70.0 kg" would count as a change.
        if (!(*orig == v)) ++changed;
      }
      EXPECT_EQ(changed, 1) << text_of(c, "q");
    }
  }
  // A procedure's questions must appear across the forms in the same order as it lists them. Each
  // procedure needs at least one solved form and exactly one form of each failure outcome.
  // operator[] supplies empty entries for a key with no forms, so such a procedure fails here
  // instead of being skipped.
  for (const Json& p : procedures().items()) {
    std::string key = text_of(p, "key");
    EXPECT_EQ(questions_by_key[key], texts(p.get("questions"))) << key;
    EXPECT_GE(outcomes_by_key[key]["SOLVED"], 1) << key;
    for (const char* o : {"NEEDS_INPUT", "UNRECOGNIZED_FORMAT", "INVALID_INPUT"})
      EXPECT_EQ(outcomes_by_key[key][o], 1) << key << ": " << o;
  }
}

// The engine's own loader must accept the pack and agree with the raw parse on identity and
// counts.
TEST(ModelData, TheEngineLoadsThePack) {
  qo::TextResult<qo::Pack> loaded = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const qo::Pack& p = *loaded;
  EXPECT_EQ(p.model, "human_physiology");
  EXPECT_EQ(p.distribution, "human-physiology-morvane");
  EXPECT_EQ(p.version, "1.0.0");
  EXPECT_TRUE(p.relations.empty());
  EXPECT_EQ(p.procedures.size(), procedures().items().size());
  for (const qo::PackProcedure& proc : p.procedures) {
    EXPECT_TRUE(proc.native) << proc.key;
    // Every procedure is native, with no conditions, equations or keywords, and no output carries
    // an expression.
    EXPECT_TRUE(proc.conditions.empty() && proc.equations.empty() && proc.keywords.empty()) << proc.key;
    // The address is compared, so find_procedure must return the element inside p.procedures
    // itself.
    EXPECT_EQ(qo::find_procedure(p.procedures, proc.key), &proc) << proc.key;
    for (const qo::PackOutput& o : proc.outputs) EXPECT_FALSE(o.expr.has_value()) << proc.key;
  }
  // temperature_difference must be marked as a difference kind while temperature is not.
  ASSERT_TRUE(p.kinds.count("temperature_difference"));
  EXPECT_TRUE(p.kinds.at("temperature_difference").difference);
  EXPECT_FALSE(p.kinds.at("temperature").difference);
  EXPECT_EQ(p.forms.size(), pack().get("forms")->items().size());
}

// The form builder shows each kind's unit beside an SI value and sends it back
// to the engine, so the unit text must read as exactly that SI unit.
TEST(ModelData, KindUnitsReadAsTheKindsOwnSiUnit) {
  qo::TextResult<qo::Pack> loaded = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // Parsing each kind's unit text must give the kind's own dimension with a factor of exactly 1,
  // so the text names the SI unit itself and not a scaled one.
  for (const auto& [name, kind] : loaded->kinds) {
    qo::TextResult<qo::Unit> unit = qo::parse_quantity(kind.unit);
    ASSERT_TRUE(unit.ok()) << name << ": " << unit.error();
    EXPECT_EQ(unit->dim, kind.dim) << name << " " << kind.unit;
    EXPECT_EQ(unit->factor, 1.0) << name << " " << kind.unit;
  }
}

// A documented question states a value with a unit; that unit must be one of
// the input's kind, or the question could never be read as documented.
TEST(ModelData, DocumentedUnitsFitTheirInputKinds) {
  qo::TextResult<qo::Pack> loaded = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const qo::Pack& p = *loaded;
  // For each text value of a dimensioned input, the value is split at its first blank into a
  // decimal and a unit, so "70 kg" gives "70" and "kg". The unit's dimension must equal the
  // kind's. Non-text values and inputs of kind "number" are skipped.
  auto check_inputs = [&](const qo::PackProcedure& proc, const Json& inputs, const std::string& q) {
    for (const auto& [sym, v] : inputs.members()) {
      if (!v.is_string()) continue;
      const qo::PackInput* in = nullptr;
      for (const qo::PackInput& i : proc.inputs)
        if (i.symbol == sym) in = &i;
      ASSERT_TRUE(in) << q;
      if (in->kind == "number") continue;
      const std::string& text = v.as_string();
      std::size_t blank = text.find(' ');
      ASSERT_NE(blank, std::string::npos) << q << ": " << sym << " = " << text;
      EXPECT_TRUE(qo::parse_decimal(text.substr(0, blank)).has_value()) << q << ": " << text;
      qo::TextResult<qo::Unit> unit = qo::parse_quantity(text.substr(blank + 1));
      ASSERT_TRUE(unit.ok()) << q << ": " << text << ": " << unit.error();
      ASSERT_TRUE(p.kinds.count(in->kind)) << in->kind;
      EXPECT_EQ(unit->dim, p.kinds.at(in->kind).dim) << q << ": " << sym << " = " << text;
    }
  };
  // Only solved forms carry inputs. Each of their check copies is read the same way under its own
  // question.
  for (const Json& f : p.forms) {
    if (text_of(f, "outcome") != "SOLVED") continue;
    const qo::PackProcedure* proc = qo::find_procedure(p.procedures, text_of(f, "key"));
    ASSERT_TRUE(proc) << text_of(f, "q");
    check_inputs(*proc, *f.get("inputs"), text_of(f, "q"));
    for (const Json& c : f.get("checks")->items()) check_inputs(*proc, *c.get("inputs"), text_of(c, "q"));
  }
}

// Worked examples are SI values the form sends back unchanged: numbers must
// read as finite numbers, choices must be allowed words, integers whole.
TEST(ModelData, WorkedExampleValuesReadAsTheirTypes) {
  qo::TextResult<qo::Pack> loaded = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  for (const qo::PackProcedure& proc : loaded->procedures) {
    const Json* example = doc().get("caps")->get(proc.key)->get("example");
    ASSERT_TRUE(example) << proc.key;
    for (const qo::PackInput& in : proc.inputs) {
      const Json* pair = example->get(in.symbol);
      // Inputs that the example leaves out are skipped.
      if (!pair) continue;
      const std::string& value = pair->items()[0].as_string();
      if (in.type == "choice") {
        EXPECT_TRUE(std::find(in.choices.begin(), in.choices.end(), value) != in.choices.end())
            << proc.key << ": " << in.symbol << " = " << value;
      } else if (in.type == "vector") {
        std::size_t start = 0;
        // Splits the value on commas, and the <= bound lets the last item be read. For "1,2":
        // start 0 yields "1", start 2 yields "2", then start becomes 4 and the loop ends.
        while (start <= value.size()) {
          std::size_t comma = std::min(value.find(',', start), value.size());
          std::string item = value.substr(start, comma - start);
          // Leading blanks are removed. An all-blank item becomes empty, because find_first_not_of
          // gives npos and erase then clears the whole string.
          item.erase(0, item.find_first_not_of(' '));
          std::optional<double> x = qo::parse_decimal(item);
          EXPECT_TRUE(x && std::isfinite(*x)) << proc.key << ": " << in.symbol << " = " << value;
          start = comma + 1;
        }
      } else {
        std::optional<double> x = qo::parse_decimal(value);
        ASSERT_TRUE(x && std::isfinite(*x)) << proc.key << ": " << in.symbol << " = " << value;
        if (in.type == "integer") {
          // An integer input must have no fractional part, so 3.0 passes and 3.5 fails.
          EXPECT_EQ(*x, std::floor(*x)) << proc.key << ": " << in.symbol;
        }
        // Where the input declares a min or a max, the example value must lie within it, with the
        // bounds themselves allowed.
        if (in.min) {
          EXPECT_GE(*x, in.min->value) << proc.key << ": " << in.symbol;
        }
        if (in.max) {
          EXPECT_LE(*x, in.max->value) << proc.key << ": " << in.symbol;
        }
      }
    }
  }
}

}  // namespace
