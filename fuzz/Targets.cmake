# The fuzz targets and their sources, shared by the fuzz build (clang,
# libFuzzer) and the replay tests (tests/fuzzcases), which run every seed
# and every kept finding through the same target as an ordinary test.
# A target's corpus is fuzz/corpus/<target>, its kept findings fuzz/regressions/<target>.
set(QP_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QP_FUZZ_TARGETS command_line info_url listing_xml)
set(QP_FUZZ_SOURCE_command_line ${QP_FUZZ_DIR}/targets/CommandLineFuzz.cpp)
set(QP_FUZZ_SOURCE_info_url ${QP_FUZZ_DIR}/targets/InfoUrlFuzz.cpp)
set(QP_FUZZ_SOURCE_listing_xml ${QP_FUZZ_DIR}/targets/ListingXmlFuzz.cpp)
