/*
 * Turns an identifier or label into separate words and capitalises each, scanning once and looking
 * one character back and one ahead to find the word borders.
 */
#include "widgets/capital_case.h"

#include <QStringList>

namespace {

// The apostrophe counts, so "don't" stays one word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('\''); }

QStringList splitWords(const QString& text) {
  QStringList words;
  QString current;
  auto flush = [&] {
    if (!current.isEmpty()) words << current;
    current.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!isWordChar(c)) {
      flush();
      continue;
    }
    if (!current.isEmpty()) {
      const QChar previous = current.back();
      // "MP4Video" splits before the "V", which follows a digit, and ends as "Mp4 Video".
      const bool lowerOrDigitThenUpper = (previous.isLower() || previous.isDigit()) && c.isUpper();
      // "HTTPServer": the "S" starts a new word because a lower-case run follows it.
      const bool upperThenUpperLower = previous.isUpper() && c.isUpper() && i + 1 < text.size() &&
                                       text.at(i + 1).isLower();
      if (lowerOrDigitThenUpper || upperThenUpperLower) flush();
    }
    current += c;
  }
  flush();
  return words;
}

}  // namespace

QString capitalCase(const QString& text) {
  QStringList words = splitWords(text);
  for (QString& word : words) {
    // Indexing the first letter is valid because flush never stores an empty word.
    word = word.toLower();
    word[0] = word.at(0).toUpper();
  }
  return words.join(QLatin1Char(' '));
}
