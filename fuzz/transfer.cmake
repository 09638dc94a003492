# The bytes a machine sends during a packet file transfer, fed to uploads and downloads.
# Seeds: tests/data/fuzz/transfer_reply/.
fenrik_add_fuzzer(transfer_reply_fuzz SOURCES TransferReplyFuzz.cpp LIBS Fenrik::machine Qt5::Core)
