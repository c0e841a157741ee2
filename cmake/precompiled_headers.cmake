# Precompiled headers: the library headers nearly every source includes (the standard library, Qt,
# nlohmann, QCoro, GoogleTest) are parsed once per group of targets instead of once per source.
# Targets of one group share one precompiled header, so their compile flags must match: GCC
# refuses a header made with other -fPIC/-fPIE or -f options, and -Winvalid-pch (an error under
# -Werror) says so instead of silently compiling without it.
#
# Off by default: measured on this tree (GCC 12, RelWithDebInfo) a source costs more CPU with
# them than without (a 200 MB header with debug information is loaded per source, and the cost
# of these sources is instantiating and generating code, which a precompiled header does not
# save), and a header built in each tree stops ccache from sharing results between trees.
option(TERVIK_PCH "Use precompiled headers" OFF)

set(TERVIK_PCH_CORE
  <algorithm> <chrono> <cmath> <cstdint> <exception> <functional> <map> <memory> <optional>
  <set> <stdexcept> <string> <string_view> <type_traits> <utility> <variant> <vector>
  <QByteArray> <QColor> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QMetaObject> <QObject> <QPointF> <QPointer> <QRect> <QRectF> <QSize> <QSizeF> <QString>
  <QStringList> <QTimer> <QVariant>
  <nlohmann/json.hpp> <qcoro/qcorotask.h>)

set(TERVIK_PCH_UI ${TERVIK_PCH_CORE}
  <QApplication> <QEvent> <QFont> <QFontMetricsF> <QHBoxLayout> <QLabel> <QMouseEvent>
  <QPainter> <QPainterPath> <QScrollArea> <QScrollBar> <QVBoxLayout> <QVariantAnimation>
  <QWidget>)

set(TERVIK_PCH_TESTS ${TERVIK_PCH_UI}
  <QTemporaryDir> <QTest> <gtest/gtest.h> <gmock/gmock.h>)

# tervik_pch(<target> HEADERS <header>...): a precompiled header of its own.
# tervik_pch(<target> REUSE <donor>): the donor's, for a target with the same compile flags.
function(tervik_pch target)
  if(NOT TERVIK_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "" "REUSE" "HEADERS" ${ARGN})
  if(PCH_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE})
  else()
    target_precompile_headers(${target} PRIVATE ${PCH_HEADERS})
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
