#pragma once

// A rule's conditions bound to one evaluation context. Everything that does not read the
// candidate tool is settled when compiling; the rest reads the candidate's fields from slots
// filled once per tool. Answers as ToolRuleEngine::evaluateConditions does on the context
// with "tool" set to the candidate's record. GUI thread, like the engine.

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CompiledConditions
{
public:
    // The "tool." paths that the conditions compiled against one table read; shared by the
    // rules of one evaluation so each candidate reads each path once.
    class Fields
    {
    public:
        int slot(const QString &path);
        std::vector<QJsonValue> read(const QJsonObject &record) const;

    private:
        QStringList m_paths; // the whole path, "tool" first
    };

    // One candidate: its slot values and, for the rare operand that nests a tool reference
    // in an array or object, the full scope built on first use.
    class Candidate
    {
    public:
        Candidate(const QJsonObject &context, const QJsonObject &record,
                  std::vector<QJsonValue> values);
        const QJsonValue &value(int slot) const { return m_values[size_t(slot)]; }
        const QJsonObject &scope() const;

    private:
        const QJsonObject &m_context;
        const QJsonObject &m_record;
        std::vector<QJsonValue> m_values;
        mutable std::optional<QJsonObject> m_scope;
    };

    CompiledConditions();
    ~CompiledConditions();
    CompiledConditions(CompiledConditions &&) noexcept;
    CompiledConditions &operator=(CompiledConditions &&) noexcept;

    static CompiledConditions compile(const QJsonValue &conditions, const QJsonObject &context,
                                      Fields &fields);
    bool evaluate(const Candidate &candidate) const;
    // True when the answer does not depend on the candidate.
    bool isConstant() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
