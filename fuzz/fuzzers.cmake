quorvane_fuzzer(split_delimited SOURCE fuzz_split_delimited.cpp LIBS qv_core)
quorvane_fuzzer(text_file SOURCE fuzz_text_file.cpp LIBS qv_core qv_loadfile)
quorvane_fuzzer(sheet_paste SOURCE fuzz_sheet_paste.cpp LIBS qv_grid)
quorvane_fuzzer(load_file SOURCE fuzz_load_file.cpp LIBS qv_loadfile)
