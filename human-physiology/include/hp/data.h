// The embedded documents of the human_physiology model, generated at build
// time from the capability sources in human-physiology/data/.
#pragma once

#include <string_view>

namespace embedded {
std::string_view hp_pack_json();
std::string_view hp_model_document_json();
std::string_view hp_catalog_index_json();
}  // namespace embedded

namespace hp {

// The knowledge pack (kinds, procedures, labels, terms, documented questions).
inline std::string_view pack_text() { return embedded::hp_pack_json(); }
// The model document (names, purposes, equations, math trees, worked examples).
inline std::string_view model_document_text() { return embedded::hp_model_document_json(); }
// The catalog index: one entry, this model's topics and capability titles.
inline std::string_view catalog_index_text() { return embedded::hp_catalog_index_json(); }

}  // namespace hp
