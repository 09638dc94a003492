/*
 * Conditions given as JSON are compiled once against a context and then evaluated for one tool
 * candidate after another. Compiling settles at once whatever depends on the context alone and
 * folds it into constants, so the tree keeps the parts that read the candidate. Paths into the
 * candidate become slots of a Fields list, which several compilations can share; Fields::read
 * fetches their values from a record in slot order, and a Candidate carries them into evaluate.
 * Compile before reading: a slot added later has no value in a list read earlier.
 */
#include "internal/CompiledConditions.h"

#include "internal/ToolRuleEngine.h"
#include "internal/JsonRead.h"
#include "internal/RuleOperators.h"

#include <QJsonArray>

#include <utility>

using toolrec::RuleOp;

namespace {

const QLatin1String kTool("tool");

// The first segment of a path decides whether it reads the candidate.
bool readsTool(const QString &path)
{
    // Compares a whole segment: tool and tool.diameter read the candidate, while toolbox.size does
    // not and is looked up in the context.
    return path.startsWith(kTool) &&
           (path.size() == kTool.size() || path.at(kTool.size()) == QLatin1Char('.'));
}

bool isReference(const QString &s)
{
    return s.startsWith(QLatin1String("$."));
}

bool nestsToolReference(const QJsonValue &operand)
{
    if (operand.isString()) {
        const QString s = operand.toString();
        return isReference(s) && readsTool(s.mid(2));
    }
    if (operand.isArray()) {
        for (const QJsonValue &e : operand.toArray())
            if (nestsToolReference(e))
                return true;
        return false;
    }
    if (operand.isObject()) {
        const QJsonObject o = operand.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (nestsToolReference(it.value()))
                return true;
    }
    return false;
}

// The record itself stands for the first segment, so that segment is cut off: tool.shape.angle is
// looked up as shape.angle, and tool alone gives the whole record.
QJsonValue resolveInRecord(const QJsonObject &record, const QString &path)
{
    if (path.size() == kTool.size())
        return record;
    return ToolRuleEngine::resolvePath(record, path.mid(kTool.size() + 1));
}

} // namespace

struct CompiledConditions::Node
{
    // A value the evaluation needs: settled, a candidate slot, or an operand to resolve in the
    // candidate's full scope.
    struct Operand
    {
        // Decides how value and slot are read: Settled has its final value, Slot uses only the
        // index, and InScope keeps the raw operand, whose nested references are resolved at each
        // evaluation.
        enum Kind
        {
            Settled,
            Slot,
            InScope
        } kind = Settled;
        QJsonValue value;
        int slot = -1;

        QJsonValue get(const CompiledConditions::Candidate &c) const
        {
            switch (kind) {
            case Slot:
                return c.value(slot);
            case InScope:
                return ToolRuleEngine::resolveValue(c.scope(), value);
            default:
                return value;
            }
        }
    };

    enum Kind
    {
        Constant,
        All,
        Not,
        And,
        Or,
        Xor,
        Nand,
        Nor,
        FieldEquals,
        FieldOps
    };
    Kind kind = Constant;
    // Read only while kind is Constant; a default node therefore holds.
    bool constant = true;
    std::vector<Node> children;
    Operand field;
    Operand equalsOperand;
    std::vector<std::pair<RuleOp, Operand>> ops;

    // settle relies on this answer: a candidate reading missed here would be evaluated against an
    // empty record and frozen as a constant.
    bool dependsOnTool() const
    {
        if (kind == Constant)
            return false;
        if (field.kind != Operand::Settled || equalsOperand.kind != Operand::Settled)
            return true;
        for (const auto &op : ops)
            if (op.second.kind != Operand::Settled)
                return true;
        for (const Node &c : children)
            if (c.dependsOnTool())
                return true;
        return false;
    }

    bool evaluate(const Candidate &c) const
    {
        switch (kind) {
        case Constant:
            return constant;
        case All:
            for (const Node &n : children)
                if (!n.evaluate(c))
                    return false;
            return true;
        case Not:
            return !children.front().evaluate(c);
        case And:
            for (const Node &n : children)
                if (!n.evaluate(c))
                    return false;
            return true;
        case Or:
            for (const Node &n : children)
                if (n.evaluate(c))
                    return true;
            return false;
        case Xor:
        case Nand:
        case Nor: {
            // These three need the number of children that hold, not just the first. With two of
            // three holding, Xor is false (exactly one is wanted, not an odd number), Nand is true
            // and Nor is false.
            int holding = 0;
            for (const Node &n : children)
                if (n.evaluate(c))
                    ++holding;
            if (kind == Xor)
                return holding == 1;
            if (kind == Nand)
                return holding < int(children.size());
            return holding == 0;
        }
        case FieldEquals: {
            const QJsonValue v = field.get(c);
            // A missing or null field equals nothing, not even a null operand.
            if (v.isUndefined() || v.isNull())
                return false;
            return toolrec::compareRuleValues(v, equalsOperand.get(c), RuleOp::Equal);
        }
        case FieldOps: {
            // No early exit for a missing field here: the undefined value goes to the operators,
            // which decide for themselves. An empty operator object holds.
            const QJsonValue v = field.get(c);
            for (const auto &op : ops)
                if (!toolrec::applyRuleOp(op.first, v, op.second.get(c)))
                    return false;
            return true;
        }
        }
        return false;
    }
};

namespace {

using Node = CompiledConditions::Node;
using Operand = Node::Operand;

// Lives only during compile. Context values are copied into the nodes as they are settled, so a
// changed context needs a new compilation.
class Compiler
{
public:
    Compiler(const QJsonObject &context, CompiledConditions::Fields &fields)
        : m_context(context), m_fields(fields)
    {
    }

    // Mirrors ToolRuleEngine::evaluateConditions, depth counting included.
    Node conditions(const QJsonValue &value, int depth)
    {
        // Conditions that are absent or not an object put no restriction on the candidate.
        if (!value.isObject())
            return constant(true);
        if (depth > ToolRuleEngine::kMaxConditionDepth)
            return constant(false);
        static const QStringList kLogical{QStringLiteral("and"),  QStringLiteral("or"),
                                          QStringLiteral("not"),  QStringLiteral("xor"),
                                          QStringLiteral("nand"), QStringLiteral("nor")};
        Node all;
        all.kind = Node::All;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            Node term = kLogical.contains(it.key()) ? logical(it.key(), it.value(), depth + 1)
                                                    : fieldTest(it.key(), it.value());
            // The keys of one object must all hold, so a constant false decides the whole object
            // and a constant true can be dropped. Slots registered for earlier terms stay in the
            // list even when the object folds to false.
            if (term.kind == Node::Constant) {
                if (!term.constant)
                    return constant(false);
                continue;
            }
            all.children.push_back(std::move(term));
        }
        if (all.children.empty())
            return constant(true);
        return all;
    }

private:
    static Node constant(bool value)
    {
        Node n;
        n.constant = value;
        return n;
    }

    // Turns a node without candidate readings into its result by evaluating it once against an
    // empty candidate. The empty value list is never indexed, because dependsOnTool has ruled out
    // slots.
    Node settle(Node n) const
    {
        if (n.dependsOnTool())
            return n;
        static const QJsonObject kNone;
        const CompiledConditions::Candidate none(kNone, kNone, {});
        return constant(n.evaluate(none));
    }

    // The depth passed in already counts this operator, and the entries get it unchanged, so one
    // level of nesting costs one step and not two.
    Node logical(const QString &key, const QJsonValue &value, int depth)
    {
        if (depth > ToolRuleEngine::kMaxConditionDepth)
            return constant(false);
        Node n;
        if (key == QLatin1String("not")) {
            n.kind = Node::Not;
            n.children.push_back(conditions(value, depth));
            return settle(std::move(n));
        }
        n.kind = key == QLatin1String("and")    ? Node::And
                 : key == QLatin1String("or")   ? Node::Or
                 : key == QLatin1String("xor")  ? Node::Xor
                 : key == QLatin1String("nand") ? Node::Nand
                                                : Node::Nor;
        // With no entries, and and nor hold while or, xor and nand do not; settle folds that at
        // once.
        for (const QJsonValue &e : toolrec::asArray(value))
            n.children.push_back(conditions(e, depth));
        return settle(std::move(n));
    }

    Operand fieldAt(const QString &path)
    {
        Operand o;
        if (readsTool(path)) {
            o.kind = Operand::Slot;
            o.slot = m_fields.slot(path);
        } else {
            o.value = ToolRuleEngine::resolvePath(m_context, path);
        }
        return o;
    }

    // A plain reference becomes a slot or a context value, the cheap cases. Only a list or object
    // with a candidate reference inside needs the full scope; the rest is resolved here once.
    Operand operand(const QJsonValue &raw)
    {
        if (raw.isString() && isReference(raw.toString()))
            return fieldAt(raw.toString().mid(2));
        Operand o;
        if (nestsToolReference(raw)) {
            o.kind = Operand::InScope;
            o.value = raw;
        } else {
            o.value = ToolRuleEngine::resolveValue(m_context, raw);
        }
        return o;
    }

    Node fieldTest(const QString &path, const QJsonValue &test)
    {
        Node n;
        n.field = fieldAt(path);
        // A test that is not an object is shorthand for equality, so 6 under a path means that the
        // field equals 6.
        if (!test.isObject()) {
            n.kind = Node::FieldEquals;
            n.equalsOperand = operand(test);
            return settle(std::move(n));
        }
        n.kind = Node::FieldOps;
        const QJsonObject ops = test.toObject();
        for (auto it = ops.begin(); it != ops.end(); ++it)
            n.ops.emplace_back(toolrec::parseRuleOp(it.key()), operand(it.value()));
        return settle(std::move(n));
    }

    const QJsonObject &m_context;
    CompiledConditions::Fields &m_fields;
};

} // namespace

// Paths are only appended, never removed or reordered, so an index stored in a node stays valid,
// and a path used by several conditions is read once per record.
int CompiledConditions::Fields::slot(const QString &path)
{
    const int known = m_paths.indexOf(path);
    if (known >= 0)
        return known;
    m_paths.append(path);
    return m_paths.size() - 1;
}

std::vector<QJsonValue> CompiledConditions::Fields::read(const QJsonObject &record) const
{
    std::vector<QJsonValue> values;
    values.reserve(size_t(m_paths.size()));
    for (const QString &path : m_paths)
        values.push_back(resolveInRecord(record, path));
    return values;
}

CompiledConditions::Candidate::Candidate(const QJsonObject &context, const QJsonObject &record,
                                         std::vector<QJsonValue> values)
    : m_context(context), m_record(record), m_values(std::move(values))
{
}

// Built on first use, as copying the context is needed only for InScope operands. The record
// replaces a tool entry the context may have of its own.
const QJsonObject &CompiledConditions::Candidate::scope() const
{
    if (!m_scope) {
        m_scope = m_context;
        m_scope->insert(kTool, m_record);
    }
    return *m_scope;
}

CompiledConditions::CompiledConditions() = default;
// Defined here because destroying or moving the root needs the complete Node.
CompiledConditions::~CompiledConditions() = default;
CompiledConditions::CompiledConditions(CompiledConditions &&) noexcept = default;
CompiledConditions &CompiledConditions::operator=(CompiledConditions &&) noexcept = default;

CompiledConditions CompiledConditions::compile(const QJsonValue &conditions,
                                               const QJsonObject &context, Fields &fields)
{
    CompiledConditions out;
    out.m_root = std::make_unique<Node>(Compiler(context, fields).conditions(conditions, 0));
    return out;
}

bool CompiledConditions::evaluate(const Candidate &candidate) const
{
    // Without a root, as after default construction or a move, the conditions hold.
    return m_root ? m_root->evaluate(candidate) : true;
}

bool CompiledConditions::isConstant() const
{
    return !m_root || m_root->kind == Node::Constant;
}
