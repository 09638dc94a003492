/*
 * Measures how deeply STEP text nests its parentheses, one character at a time and without parsing
 * it. State and counters live in the scan, so text may come in chunks that split a comment or
 * string, as long as they are fed in order. Once a limit is passed, tooDeep stays set and later
 * feeds answer false.
 */
#include "step/internal/StepNesting.h"

bool StepNestingScan::feed(const char *data, std::size_t size)
{
    if (tooDeep)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        // Counts each '(' since the last ';', even in strings and comments, and ')' does not lower
        // it: "((a),(b))" gives 3 here but a depth of 2.
        if (c == '(') {
            if (++rawDepth > kMaxStepRawNesting) {
                tooDeep = true;
                return false;
            }
        } else if (c == ';') {
            rawDepth = 0;
        }
        switch (state) {
        case State::Slash:
            if (c == '*') {
                state = State::Comment;
                continue;
            }
            state = State::Text;
            break; // c is text
        case State::Comment:
            if (c == '*')
                state = State::CommentStar;
            continue;
        case State::CommentStar:
            state = c == '/' ? State::Text : c == '*' ? State::CommentStar : State::Comment;
            continue;
        case State::String:
            if (c == '\'')
                state = State::StringQuote;
            continue;
        case State::StringQuote:
            // A doubled quote is an escaped one: 'it''s (' stays one string, so its '(' adds no
            // depth.
            if (c == '\'') {
                state = State::String;
                continue;
            }
            state = State::Text;
            break; // c is text
        case State::Text:
            break;
        }
        switch (c) {
        case '(':
            if (++depth > deepestSeen)
                deepestSeen = depth;
            if (depth > kMaxStepNesting) {
                tooDeep = true;
                return false;
            }
            break;
        case ')':
            // An unbalanced ')' is the parser's to refuse; it never deepens.
            if (depth > 0)
                --depth;
            break;
        case '\'':
            state = State::String;
            break;
        case '/':
            state = State::Slash;
            break;
        default:
            break;
        }
    }
    return true;
}

bool stepNestingWithinLimits(const char *data, std::size_t size)
{
    StepNestingScan scan;
    return scan.feed(data, size);
}
