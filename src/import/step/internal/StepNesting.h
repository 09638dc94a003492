#pragma once

#include <cstddef>

// Deepest nesting of parenthesised lists read from a STEP text. OpenCASCADE's
// parser recurses once per level with no bound of its own, so a file of a
// hundred thousand '(' ends the program on its stack; real files nest a few
// levels (a surface's control points are lists of lists).
constexpr int kMaxStepNesting = 256;
// The same for a count that ignores strings and comments: whatever the
// parser takes for a string, it never meets more levels than this between
// two ';'.
constexpr int kMaxStepRawNesting = 2048;

// Measures the nesting of a STEP text fed in pieces of any size, in one
// linear pass: parentheses inside strings ('it''s') and comments (/* */) do
// not count. Any thread; one scan per text.
class StepNestingScan
{
public:
    // Scans the next bytes of the text; false once the nesting went past a
    // limit (and from then on).
    bool feed(const char *data, std::size_t size);
    bool exceeded() const { return tooDeep; }
    // The deepest nesting seen so far, strings and comments left out.
    int deepest() const { return deepestSeen; }

private:
    enum class State
    {
        Text,
        Slash,       // a '/' that may open a comment
        Comment,
        CommentStar, // a '*' that may close a comment
        String,
        StringQuote, // a quote that closes the string or doubles it
    };

    State state = State::Text;
    int depth = 0;
    int deepestSeen = 0;
    int rawDepth = 0;
    bool tooDeep = false;
};

// True when the whole text nests within both limits.
bool stepNestingWithinLimits(const char *data, std::size_t size);
