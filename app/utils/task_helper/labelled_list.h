#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

// Rows of an information panel in the order they are shown: a lower-case label and its value
// (a number, a text, or an invalid QVariant for an absent value).
using LabelledList = std::vector<std::pair<QString, QVariant>>;
