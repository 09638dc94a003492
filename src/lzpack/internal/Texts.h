/*
 * Keeps the wording of errors, options, reports and JSON as constant character arrays. The
 * argument parser compares its input with the option spellings and completes some usage errors
 * with the argument at fault, while the result printer streams the labels and JSON words around
 * the values. Being constexpr at namespace scope, the arrays have internal linkage, so several
 * source files can include them without clashing definitions.
 */
#pragma once

// The tool's fixed texts. The file transfer that starts lzpack matches some of them (the word
// "completed", the error lines), so they are written once here and never retyped.
namespace lzpack::text {

// Result errors.
constexpr const char kCannotOpenInput[] = "Cannot open input file: ";
constexpr const char kCannotOpenOutput[] = "Cannot open output file: ";
constexpr const char kCannotReadInput[] = "Cannot read input file: ";
constexpr const char kCannotWriteOutput[] = "Cannot write output file: ";
constexpr const char kSameInputAndOutput[] = "Input and output are the same file: ";
constexpr const char kProgressIsInput[] = "Progress file and input are the same file: ";
constexpr const char kProgressIsOutput[] = "Progress file and output are the same file: ";
constexpr const char kCannotOpenForVerification[] = "Cannot open compressed file for verification";
constexpr const char kCannotReadForVerification[] = "Cannot read compressed file for verification";
constexpr const char kCannotCreateVerificationFile[] = "Cannot create verification file";
constexpr const char kCannotWriteVerificationFile[] = "Cannot write verification file";
constexpr const char kVerifyChecksumMismatch[] = "Verification failed - checksum mismatch";
constexpr const char kVerifySizeMismatch[] = "Verification failed - size mismatch";
// Repeats the opening words of the two verification texts above, so a change of wording has to be
// made in all three.
constexpr const char kVerifyFailedPrefix[] = "Verification failed - ";
constexpr const char kFailedToReadBlock[] = "Failed to read compressed block";
constexpr const char kInvalidBlockHeader[] = "Invalid compressed block header";
constexpr const char kBlockTooLarge[] = "Decompressed size exceeds buffer capacity";
constexpr const char kBlockDecodeFailed[] = "Failed to decompress block - decompressed size is 0";
constexpr const char kCannotOpenForChecksum[] = "Cannot open input file for checksum verification";
constexpr const char kFailedToReadChecksum[] = "Failed to read checksum";
constexpr const char kChecksumMismatch[] = "Decompression failed - checksum mismatch";
constexpr const char kCompressionErrorPrefix[] = "Compression error: ";
constexpr const char kDecompressionErrorPrefix[] = "Decompression error: ";

// Usage errors, each printed after "Error: ".
constexpr const char kErrorPrefix[] = "Error: ";
// Serves two cases in parseArguments(): an empty argument list, and a list that names neither
// mode.
constexpr const char kNeedMode[] = "Must specify either -c (compress) or -d (decompress)";
constexpr const char kBothModes[] = "Cannot specify both -c and -d";
constexpr const char kUnknownOption[] = "Unknown option: ";
// This text and the three like it end in a space because the option is appended as typed: a final
// "-i" gives "Missing input file path after -i".
constexpr const char kMissingInput[] = "Missing input file path after ";
constexpr const char kMissingOutput[] = "Missing output file path after ";
constexpr const char kMissingLevel[] = "Missing compression level after ";
constexpr const char kMissingProgress[] = "Missing progress file path after ";
// States the same range that parseArguments() checks, so the two must change together.
constexpr const char kBadLevel[] = "Compression level must be 1, 2, or 3";
constexpr const char kInputRequired[] = "Input file path is required (-i)";
constexpr const char kOutputRequired[] = "Output file path is required (-o)";

// Options.
constexpr const char kOptCompressShort[] = "-c";
// printUsage() spells the options out itself, so a renamed option has to be changed there as well.
constexpr const char kOptCompress[] = "--compress";
constexpr const char kOptDecompressShort[] = "-d";
constexpr const char kOptDecompress[] = "--decompress";
constexpr const char kOptInputShort[] = "-i";
constexpr const char kOptInput[] = "--input";
constexpr const char kOptOutputShort[] = "-o";
constexpr const char kOptOutput[] = "--output";
// Arguments are compared whole, so "--level=2" does not match and is reported as an unknown
// option; the value has to be a separate argument.
constexpr const char kOptLevel[] = "--level";
constexpr const char kOptProgressFile[] = "--progress-file";
constexpr const char kOptVerboseShort[] = "-v";
constexpr const char kOptVerbose[] = "--verbose";
constexpr const char kOptJson[] = "--json";
constexpr const char kOptVerify[] = "--verify";
constexpr const char kOptHelpShort[] = "-h";
constexpr const char kOptHelp[] = "--help";

// Tag in the name of the scratch file that --verify decompresses into.
constexpr const char kVerifySuffix[] = ".verify";

// Result texts.
constexpr const char kCompressionDone[] = "Compression completed successfully.";
// Like its compression counterpart, this is both the whole output of a plain successful run and
// the first line of the verbose report.
constexpr const char kDecompressionDone[] = "Decompression completed successfully.";
// The compress labels are padded to 15 characters, the length of "Original size: ", so that the
// values start in the same column.
constexpr const char kCompressInputLabel[] = "Input file:    ";
constexpr const char kCompressOutputLabel[] = "Output file:   ";
// The decompress labels are padded to 17 characters instead, the length of "Compressed size: ",
// which follows them in that report.
constexpr const char kDecompressInputLabel[] = "Input file:      ";
constexpr const char kDecompressOutputLabel[] = "Output file:     ";
constexpr const char kOriginalSizeLabel[] = "Original size: ";
// Used in both reports: it labels outputSize after compressing and inputSize after decompressing.
constexpr const char kCompressedSizeLabel[] = "Compressed size: ";
constexpr const char kDecompressedSizeLabel[] = "Decompressed size: ";
// The leading space separates the unit from the number, as in "1024 bytes".
constexpr const char kBytesSuffix[] = " bytes";
constexpr const char kRatioLabel[] = "Compression ratio: ";
constexpr const char kLevelLabel[] = "Compression level: ";
constexpr const char kVerificationPassed[] = "Verification:  PASSED";
constexpr const char kChecksumPassed[] = "Checksum:       PASSED";

// JSON result keys and values.
constexpr const char kJsonSuccess[] = "success";
// This key appears only when success is false, and then no other key follows it.
constexpr const char kJsonError[] = "error";
constexpr const char kJsonOperation[] = "operation";
constexpr const char kJsonCompress[] = "compress";
constexpr const char kJsonDecompress[] = "decompress";
constexpr const char kJsonInput[] = "input";
constexpr const char kJsonOutput[] = "output";
constexpr const char kJsonOriginalSize[] = "original_size";
// Written for both modes, whereas original_size belongs to compression and decompressed_size to
// decompression.
constexpr const char kJsonCompressedSize[] = "compressed_size";
constexpr const char kJsonDecompressedSize[] = "decompressed_size";
// The value is a percentage and not a fraction: 50 means that the container is half the size of
// the data.
constexpr const char kJsonRatio[] = "compression_ratio";
constexpr const char kJsonLevel[] = "level";
// After compression this repeats the --verify option; after a successful decompression it is true
// whatever the options say.
constexpr const char kJsonVerified[] = "verified";

} // namespace lzpack::text
