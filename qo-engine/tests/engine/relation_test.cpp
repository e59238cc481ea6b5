/*
 * Tests read_relation, which turns a parsed JSON entry into a PackRelation, and how load_pack
 * handles relations. The read helper parses the text and passes the Json to read_relation. The
 * entry and with_symbol helpers build minimal valid entries, so each case changes one member. The
 * refusal table pins the exact error string for each malformed shape. Later tests pin which
 * members are kept, skipped, defaulted or replaced.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "qo/runtime/json.h"
#include "qo/engine/pack.h"
#include "qo/engine/relation.h"

namespace {

using qo::PackRelation;

// Reports a non-fatal failure when the text is not valid JSON. std::get would then throw
// std::bad_variant_access, so every caller must pass well-formed JSON.
qo::TextResult<PackRelation> read(const std::string& text) {
  auto parsed = qo::parse_json(text);
  EXPECT_TRUE(std::holds_alternative<qo::Json>(parsed)) << text;
  return qo::read_relation(std::get<qo::Json>(parsed));
}

// An entry with the required lists and the given extra members in front.
std::string entry(const std::string& members) {
  // The residual lists are appended after members with a leading comma. members must therefore be
  // at least one complete object member, because entry("") would produce "{, ..." and fail to
  // parse.
  return "{" + members + R"(, "residual_terms": [], "residual_bounded": []})";
}

// One symbol x with the given body, and no forms.
std::string with_symbol(const std::string& body) {
  // The key "rel" and order ["x"] make read_relation look up x, which is why the default errors
  // below read "rel: ... x". body is the whole object for x.
  return entry(R"("key": "rel", "order": ["x"], "symbols": {"x": )" + body + R"(}, "forms": {})");
}

// error is compared for exact equality, so a reworded message in read_relation breaks these cases.
struct Refusal {
  const char* name;
  std::string text;
  const char* error;
};

// The messages show which check fires first. Both "3" and an array for symbols give "no symbols",
// and missing residual lists give only the generic "expected a list". Default text is trimmed
// before parsing: " NaN " reaches the finiteness check, while "  " becomes an empty string. The
// JSON number 1e999 is accepted by the parser and then refused by the same finiteness rule as the
// text "1e400".
TEST(ReadRelation, RefusesMalformedEntries) {
  const Refusal cases[] = {
      {"not an object", "3", "no symbols"},
      {"symbols not an object", entry(R"("symbols": [], "forms": {})"), "no symbols"},
      {"no forms", entry(R"("symbols": {})"), "no forms"},
      {"forms member not a list", entry(R"("symbols": {}, "forms": {"x": {}})"), "bad forms"},
      {"no residual terms", R"({"symbols": {}, "forms": {}})", "expected a list"},
      {"no residual bounds", R"({"symbols": {}, "forms": {}, "residual_terms": []})", "expected a list"},
      {"form without terms", entry(R"("symbols": {}, "forms": {"x": [{"form": {"n": 1}, "bounded_terms": []}]})"),
       "expected a list"},
      {"terms not a list",
       entry(R"("symbols": {}, "forms": {"x": [{"form": {"n": 1}, "terms": {}, "bounded_terms": []}]})"),
       "expected a list"},
      {"form missing", entry(R"("symbols": {}, "forms": {"x": [{"terms": [], "bounded_terms": []}]})"),
       "an expression node must be an object"},
      {"bad expression in a variant",
       entry(R"("symbols": {}, "forms": {"x": [{"variants": [{"f": "sqrt", "a": []}], "form": {"n": 1},
                "terms": [], "bounded_terms": []}]})"),
       "unsupported function sqrt"},
      {"bad residual term", R"({"symbols": {}, "forms": {}, "residual_terms": [{"k": "tau"}], "residual_bounded": []})",
       "unknown constant tau"},
      {"order names a missing symbol", entry(R"("key": "rel", "order": ["x"], "symbols": {}, "forms": {})"),
       "rel: no symbol x"},
      {"default without value", with_symbol(R"({"default": {"unit": "m"}})"), "rel: bad default"},
      {"default value true", with_symbol(R"({"default": {"value": true}})"), "rel: bad default"},
      {"blank default text", with_symbol(R"({"default": {"value": "  "}})"), "cannot parse float from empty string"},
      {"default text not a number", with_symbol(R"({"default": {"value": "2,5"}})"), "invalid float literal"},
      // A default that is not a finite number would stand for a wrong quantity.
      {"default beyond the float range", with_symbol(R"({"default": {"value": 1e999}})"),
       "rel: the default of x is not a finite number"},
      {"default text nan", with_symbol(R"({"default": {"value": " NaN "}})"),
       "rel: the default of x is not a finite number"},
      {"default text -inf", with_symbol(R"({"default": {"value": "-inf"}})"),
       "rel: the default of x is not a finite number"},
      {"default text overflowing", with_symbol(R"({"default": {"value": "1e400"}})"),
       "rel: the default of x is not a finite number"},
  };
  // ASSERT_FALSE returns from the test, so the first case that reads successfully hides every
  // later one. c.name identifies that case.
  for (const Refusal& c : cases) {
    const auto r = read(c.text);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

TEST(ReadRelation, EmptyListsGiveAnEmptyRelation) {
  const auto r = read(entry(R"("symbols": {}, "forms": {})"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->symbols.empty());
  EXPECT_TRUE(r->forms.empty());
  // A missing key reads as the empty string, and a missing dimensions_consistent reads as false.
  EXPECT_EQ(r->key, "");
  EXPECT_FALSE(r->dimensions_consistent);
}

// One entry carries every member. Non-string items in string lists (3 in assumptions, 1 in unless)
// are skipped. The member "unread" is absent from order, so its invalid default is never checked.
TEST(ReadRelation, ReadsEveryMember) {
  const auto r = read(R"({"key": "gas", "name": "Gas law", "equation": "P V = n R T", "lhs": "P",
      "assumptions": ["ideal", 3, "closed"], "requires": ["ideal_gas"], "excludes": ["liquid"],
      "dimensions_consistent": true, "family": "gases", "examples": ["P for 1 mol"],
      "order": ["V", "P", "V"],
      "symbols": {"P": {"kind": "pressure", "role": "absolute", "sign": "positive", "desc": "gas pressure"},
                  "V": {"kind": "volume", "role": "", "default": {"value": " 2.5 ", "unit": "L",
                        "assumption": "", "unless": ["given", 1]}},
                  "unread": {"default": {"value": true}}},
      "forms": {"P": [{"alt": "x", "variants": {}, "form": {"s": "V"}, "terms": [{"s": "V"}], "bounded_terms": []},
                      {"alt": {"s": "x"}, "variants": [{"n": 1}, {"n": 2}], "form": {"n": 3},
                       "terms": [], "bounded_terms": [{"n": 4}]}],
                "V": []},
      "residual_terms": [{"s": "P"}, {"s": "V"}], "residual_bounded": [{"n": 1}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->key, "gas");
  EXPECT_EQ(r->name, "Gas law");
  EXPECT_EQ(r->equation, "P V = n R T");
  EXPECT_EQ(r->lhs, "P");
  // The number 3 is dropped, and the strings keep their order.
  EXPECT_EQ(r->assumptions, (std::vector<std::string>{"ideal", "closed"}));
  EXPECT_EQ(r->requires_, (std::vector<std::string>{"ideal_gas"}));
  EXPECT_EQ(r->excludes, (std::vector<std::string>{"liquid"}));
  EXPECT_TRUE(r->dimensions_consistent);
  EXPECT_EQ(r->family, "gases");
  EXPECT_EQ(r->examples, (std::vector<std::string>{"P for 1 mol"}));

  // Symbols come in "order" sequence, a repeated name twice; unnamed members are never read.
  ASSERT_EQ(r->symbols.size(), 3u);
  EXPECT_EQ(r->symbols[0].name, "V");
  EXPECT_EQ(r->symbols[1].name, "P");
  EXPECT_EQ(r->symbols[2].name, "V");
  const qo::RelationSymbol& v = r->symbols[0];
  EXPECT_EQ(v.kind, "volume");
  // An empty role reads as "plain", the same as a missing one would.
  EXPECT_EQ(v.role, "plain");
  // V has no sign member, so it reads as "any".
  EXPECT_EQ(v.sign, "any");
  ASSERT_TRUE(v.default_.has_value());
  // The text " 2.5 " is trimmed and then parsed to 2.5.
  EXPECT_EQ(v.default_->value, 2.5);
  EXPECT_EQ(v.default_->unit, "L");
  // An assumption given as "" stays an engaged optional holding "". An absent assumption leaves
  // the optional empty, as DefaultsOfNumbersAndNonObjects shows.
  ASSERT_TRUE(v.default_->assumption.has_value());
  EXPECT_EQ(*v.default_->assumption, "");
  EXPECT_EQ(v.default_->unless, (std::vector<std::string>{"given"}));
  const qo::RelationSymbol& p = r->symbols[1];
  EXPECT_EQ(p.role, "absolute");
  EXPECT_EQ(p.sign, "positive");
  EXPECT_EQ(p.desc, "gas pressure");
  EXPECT_FALSE(p.default_.has_value());

  ASSERT_EQ(r->forms.count("P"), 1u);
  const auto& forms = r->forms.at("P");
  ASSERT_EQ(forms.size(), 2u);
  // The variants member {} is an object, not a list, and also reads as an empty list rather than
  // an error.
  EXPECT_FALSE(forms[0].alt.has_value()) << "an alternative that is not an object is ignored";
  EXPECT_TRUE(forms[0].variants.empty());
  EXPECT_EQ(forms[0].form.kind, qo::ExprNode::Kind::Symbol);
  EXPECT_EQ(forms[0].terms.size(), 1u);
  ASSERT_TRUE(forms[1].alt.has_value());
  EXPECT_EQ(forms[1].alt->name, "x");
  ASSERT_EQ(forms[1].variants.size(), 2u);
  // variants[1] is {"n": 2}, so its number field a holds 2.0.
  EXPECT_EQ(forms[1].variants[1].a, 2.0);
  EXPECT_EQ(forms[1].bounded_terms.size(), 1u);
  ASSERT_EQ(r->forms.count("V"), 1u);
  // An empty form list still creates a map entry for V.
  EXPECT_TRUE(r->forms.at("V").empty());
  EXPECT_EQ(r->residual_terms.size(), 2u);
  EXPECT_EQ(r->residual_bounded.size(), 1u);
}

// A numeric default is used as given: -0.125e1 becomes -1.25, with unit "" and no assumption. A
// default that is not an object is ignored, whereas an object without value is refused.
TEST(ReadRelation, DefaultsOfNumbersAndNonObjects) {
  const auto number = read(with_symbol(R"({"default": {"value": -0.125e1}})"));
  ASSERT_TRUE(number.ok()) << number.error();
  ASSERT_TRUE(number->symbols[0].default_.has_value());
  EXPECT_EQ(number->symbols[0].default_->value, -1.25);
  EXPECT_FALSE(number->symbols[0].default_->assumption.has_value());
  EXPECT_EQ(number->symbols[0].default_->unit, "");

  const auto not_object = read(with_symbol(R"({"default": 3})"));
  ASSERT_TRUE(not_object.ok()) << not_object.error();
  EXPECT_FALSE(not_object->symbols[0].default_.has_value());
}

// The JSON repeats the key "x". The second list wins whole: it has size 2 and its first form is n
// = 2, so the lists are not merged.
TEST(ReadRelation, LaterFormsOfTheSameTargetReplaceEarlierOnes) {
  const auto r = read(entry(R"("symbols": {}, "forms": {
      "x": [{"form": {"n": 1}, "terms": [], "bounded_terms": []}],
      "x": [{"form": {"n": 2}, "terms": [], "bounded_terms": []}, {"form": {"n": 3}, "terms": [], "bounded_terms": []}]})"));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->forms.at("x").size(), 2u);
  EXPECT_EQ(r->forms.at("x")[0].form.a, 2.0);
}

// load_pack passes a relation's error through unchanged, with its key "r" as the prefix.
TEST(LoadPackRelations, AMalformedRelationFailsTheLoad) {
  auto failed = qo::load_pack(R"({"kinds": {}, "relations": [{"key": "r", "order": ["x"],
      "symbols": {"x": {"default": {"value": 1e400}}}, "forms": {}, "residual_terms": [], "residual_bounded": []}]})");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "r: the default of x is not a finite number");

  // Neither relation has an order member, so both read with no symbols. The relations keep their
  // array order, so index 1 is "b".
  auto loaded = qo::load_pack(R"({"kinds": {}, "relations": [{"key": "a", "symbols": {}, "forms": {},
      "residual_terms": [], "residual_bounded": []}, {"key": "b", "symbols": {}, "forms": {},
      "residual_terms": [], "residual_bounded": []}]})");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  ASSERT_EQ(loaded->relations.size(), 2u);
  EXPECT_EQ(loaded->relations[1].key, "b");
}

}  // namespace
