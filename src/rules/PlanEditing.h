#pragma once

#include "rules/NodeTree.h"

#include <QString>

#include <optional>

// The plan editor's changes to its node tree, without the window: giving a
// node its win and lose branches, rewriting a node's bet, deleting a node.
namespace PlanEditing {

// Keys of the two branches of the node with key `key`: "A1" and "A2" under
// the root, otherwise the key followed by ".1" and ".2".
QString winKey(const QString &key);
QString loseKey(const QString &key);

struct Branches
{
    QString winSide, winStake, loseSide, loseStake;
};

enum class AddOutcome {
    Added,        // both branches are in the tree
    NoNode,       // there is no current node: nothing happens
    FieldEmpty,   // one of the four fields is ""
    FieldInvalid, // a field holds a blank or a ","
    KeyExists     // the node already has a branch with one of the new keys
};

struct AddResult
{
    AddOutcome outcome = AddOutcome::NoNode;
    QString message; // what to tell the user; empty for Added and NoNode
};

// Adds the win branch and then the lose branch as the last children of
// `current`. Either both are added or, when a check fails, neither.
AddResult AddBranches(NodeTree &tree, Node *current, const Branches &fields);

// Rewrites the bet of `current`. `caption` is what the modify frame shows
// before the side ("" for the root, "赢：" or "输：") and picks the outcome
// digit of the new tag and the start of the new text. Empty fields are
// taken as they are; a field with a blank or "," is refused with the
// returned message and nothing changes.
std::optional<QString> ModifyNode(Node *current, const QString &caption, const QString &side, const QString &stake);

// Removes `node` and everything below it. Returns false when there is
// nothing to remove.
bool deleteNode(NodeTree &tree, const Node *node);

} // namespace PlanEditing
