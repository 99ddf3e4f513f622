// engine/frame/ap_rows.h: AP rows: the model rules that choose rows (the flash check's model
// fragments, a model group's numbers) and the lines that list rows in the AP list files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyexact/text.h"

namespace sweep {

/// The site tag of an AP row that no tag selection chose.
inline constexpr std::string_view kNoSiteTag = "";

/// The AP list files, each written in CONFD (the current list) and in the run folder.
inline constexpr std::string_view kFullListFile = "ap_ip_list_all.txt";
inline constexpr std::string_view kFilteredListFile = "ap_ip_list.txt";
/// The run folder's record of every site-tag query: the filtered tag summaries, one after another.
inline constexpr std::string_view kTagListFile = "aplist_tag.txt";

/// The model-number fragments of the APs that the flash check covers (QCA_PREFIXES at start-up).
inline constexpr std::array<std::string_view, 15> kFlashModelFragments = {
    "9117", "9124", "9130", "9136", "9162", "9163", "9164", "9166",
    "9167", "9171", "9172", "9174", "9176", "9178", "9179"};

/// Whether the upper-cased model holds one of the model-number fragments (QCA_PREFIXES) anywhere.
bool matches_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments);

/// Whether the AP inventory keeps only the flash-check models: the operation "WLC & AP" with the
/// workflow "AP Flash Checker", both compared exactly.
bool narrows_to_flash_models(std::string_view operation, std::string_view workflow);

/// The model numbers that choose a model group's rows: every run of four decimal digits of the
/// label, left to right and without overlap, as re.findall(r"\d{4}", label) gives them (Unicode
/// digits included). nullopt when the group is every row: the label "All AP Models", or a label
/// without four digits in a row.
std::optional<std::vector<std::string_view>> model_group_numbers(
    std::string_view label, const pyexact::text::UnicodeDb& db);

/// One line of "ap_ip_list_all.txt": "IP MODEL NAME\n".
std::string full_list_line(std::string_view ip, std::string_view model, std::string_view name);

/// One line of "ap_ip_list.txt": "IP MODEL\n", or "IP MODEL TAG\n" for a row with a site tag.
std::string filtered_list_line(std::string_view ip, std::string_view model,
                               std::optional<std::string_view> site_tag);

}  // namespace sweep
