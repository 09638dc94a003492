# lzpack: the container reader and packet decoder on any bytes, and compress/decode round trips.
# Seeds: tests/data/fuzz/qlz_decode/.
fenrik_add_fuzzer(qlz_decode_fuzz SOURCES QlzDecodeFuzz.cpp LIBS Fenrik::lzpack)
