// What one status of a long queue costs the outputs page's task block on the UI thread: 1 task
// running and 19 waiting, the queue moving on one task at a time (the running one fails so it
// stays listed, the next starts), each step a rebuild as a status makes it; then the same steps
// with every record changed, so every row is made again as every rebuild did before unchanged
// rows were kept. Run by hand:
//   build-bench/bin/bench_output_sections [steps]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app_components.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/output_list/output_sections.h"
#include "support/bench_helpers.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 19;
  installAppComponents();
  bench::finish(Cache::init());

  TaskProvider provider(std::make_shared<RecordingFeedback>());
  std::vector<std::shared_ptr<OutputFile>> records;
  for (int i = 0; i < 20; ++i) {
    auto record = std::make_shared<OutputFile>(TaskFrom::videoConverter, MediaInformation(),
                                               QStringLiteral("/in/clip%1.mp4").arg(i),
                                               i == 0 ? OutputStatus::running : OutputStatus::inQueue);
    record->outputPath = QStringLiteral("/out/clip%1.mp4").arg(i);
    provider.outputs.insert(record);
    records.push_back(record);
  }
  provider.runningId = records[0]->id;

  auto* window = new QWidget;
  ThemeProvider holder(Fh::darkSet(), window);
  QElapsedTimer timer;
  timer.start();
  auto* block = new OutputSections(&provider, window);
  block->resize(550, 2000);
  holder.resize(610, 2000);
  holder.show();
  QApplication::processEvents();
  const double first = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  std::vector<double> later;
  for (int step = 1; step <= std::min(steps, 19); ++step) {
    records[static_cast<size_t>(step - 1)]->status = OutputStatus::failed;
    records[static_cast<size_t>(step)]->status = OutputStatus::running;
    provider.runningId = records[static_cast<size_t>(step)]->id;
    timer.restart();
    provider.notify({QStringLiteral("outputList")});
    QApplication::processEvents();  // the layout and paint the new rows ask for
    later.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  // The same steps again, each also changing every other record: every row is made again, as
  // every rebuild did before unchanged rows were kept.
  for (size_t i = 0; i < records.size(); ++i) {
    records[i]->status = i == 0 ? OutputStatus::running : OutputStatus::inQueue;
  }
  provider.runningId = records[0]->id;
  provider.notify({QStringLiteral("outputList")});
  QApplication::processEvents();
  std::vector<double> remade;
  for (int step = 1; step <= std::min(steps, 19); ++step) {
    records[static_cast<size_t>(step - 1)]->status = OutputStatus::failed;
    records[static_cast<size_t>(step)]->status = OutputStatus::running;
    provider.runningId = records[static_cast<size_t>(step)]->id;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i == static_cast<size_t>(step)) continue;
      records[i]->outputPath = QStringLiteral("/out/clip%1 (%2).mp4").arg(i).arg(step);
    }
    timer.restart();
    provider.notify({QStringLiteral("outputList")});
    QApplication::processEvents();
    remade.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("first build, every row made (20 rows): %.1f ms\n", first);
  std::printf("a status that makes every row again, median of %zu: %.1f ms (longest %.1f ms)\n",
              remade.size(), bench::median(remade), *std::max_element(remade.begin(), remade.end()));
  std::printf("a status while the queue moves on, median of %zu: %.1f ms (longest %.1f ms)\n", later.size(),
              bench::median(later), *std::max_element(later.begin(), later.end()));
  provider.dispose();
  delete window;
  return 0;
}
