# Packet file transfer against the fake machine.
set(MACHINE_TESTS_TRANSFER
    fake/FakeTransferPeer.h fake/FakeTransferPeer.cpp
    fake/TransferHarness.h fake/TransferHarness.cpp
    TransferUploadTest.cpp
    TransferDownloadTest.cpp
    TransferFrameReceiverTest.cpp
)
