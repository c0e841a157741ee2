#include "screens/home/home_navigation.h"

#include "providers/task_base.h"

namespace HomeNavigation {

namespace {

const QString kHomeScreen = QStringLiteral("homeScreen");
const QString kAllToolsScreen = QStringLiteral("allToolsScreen");
const QString kSettingsScreen = QStringLiteral("settingsScreen");
const QString kAboutScreen = QStringLiteral("aboutScreen");
const QString kOutput = QStringLiteral("output");
const QString kVideoCompressor = QStringLiteral("videoCompressor");

// Entries of the same label share an icon across the groups; the two "Audio extractor"
// entries differ on purpose.
const Icon kCompressorIcon = StockIcon::compress;
const Icon kConverterIcon = StockIcon::loop;
const Icon kResizerIcon = Icon::code(59932);
const Icon kMergerIcon = Icon::code(59382);

}  // namespace

HomePage pageFor(const QString& shownScreen, const QString& selectedTool) {
  if (selectedTool == kOutput) return HomePage::outputs;
  if (shownScreen == kSettingsScreen) return HomePage::settings;
  if (shownScreen == kAllToolsScreen) return HomePage::allTools;
  if (shownScreen == kHomeScreen) return HomePage::home;
  if (shownScreen == kAboutScreen) return HomePage::about;
  return HomePage::tool;
}

bool isTopLevelSection(const QString& shownScreen) {
  return shownScreen == kHomeScreen || shownScreen == kAllToolsScreen || shownScreen == kSettingsScreen ||
         shownScreen == kAboutScreen;
}

const QList<TopLevelEntry>& topLevelEntries() {
  static const QList<TopLevelEntry> entries = {
      {QStringLiteral("Home"), kHomeScreen, Icon::material(0xE88A)},             // home
      {QStringLiteral("All tools"), kAllToolsScreen, Icon::material(0xE5C3)},    // apps
      {QStringLiteral("Settings"), kSettingsScreen, Icon::material(0xE8B8)},     // settings
      {QStringLiteral("About"), kAboutScreen, Icon::material(0xE88E)},           // info
  };
  return entries;
}

bool isTopLevelHighlighted(const TopLevelEntry& entry, const QString& shownScreen, const QString& selectedTool) {
  // "Home" gives way to the outputs entry while the outputs page shows over the home section.
  if (entry.section == kHomeScreen) return shownScreen == kHomeScreen && selectedTool != kOutput;
  return shownScreen == entry.section;
}

QList<ToolGroup> toolGroupsFor(const QString& shownScreen) {
  if (shownScreen == QLatin1String("videoToolsScreen")) {
    return {
        {QStringLiteral("Video Tools"),
         {
             {QStringLiteral("Compressor"), QStringLiteral("videoCompressor"), kCompressorIcon, 18},
             {QStringLiteral("Converter"), QStringLiteral("videoConverter"), kConverterIcon},
             {QStringLiteral("Resizer"), QStringLiteral("videoResizer"), kResizerIcon},
             {QStringLiteral("Merger"), QStringLiteral("videoMerger"), kMergerIcon},
             {QStringLiteral("Flip / Rotate"), QStringLiteral("videoFlipRotate"), Icon::code(59959)},
             {QStringLiteral("Change speed"), QStringLiteral("videoChangeSpeed"), StockIcon::speed},
             {QStringLiteral("Gif maker"), QStringLiteral("videoGifMaker"), Icon::code(59034)},
             {QStringLiteral("Audio extractor"), QStringLiteral("videoAudioExtractor"), Icon::code(59475)},
         }},
        {QStringLiteral("More Tool(s)"),
         {
             {QStringLiteral("Playground"), QStringLiteral("videoEditor"), Icon::code(58316)},
         }},
    };
  }
  if (shownScreen == QLatin1String("audioToolsScreen")) {
    return {
        {QStringLiteral("Audio Tools"),
         {
             {QStringLiteral("Converter"), QStringLiteral("audioConverter"), kConverterIcon},
             {QStringLiteral("Merger"), QStringLiteral("audioMerger"), kMergerIcon},
             {QStringLiteral("Audio extractor"), QStringLiteral("videoAudioExtractor"), StockIcon::audioTrack},
             {QStringLiteral("Waveform video"), QStringLiteral("audioWaveformVideo"), Icon::code(63563)},
             {QStringLiteral("Metadata"), QStringLiteral("audioMetadata"), Icon::code(62271)},
         }},
    };
  }
  if (shownScreen == QLatin1String("imageToolsScreen")) {
    return {
        {QStringLiteral("Image Tools"),
         {
             {QStringLiteral("Compressor"), QStringLiteral("imageCompressor"), kCompressorIcon},
             {QStringLiteral("Converter"), QStringLiteral("imageConverter"), kConverterIcon},
             {QStringLiteral("Resizer"), QStringLiteral("imageResizer"), kResizerIcon},
             {QStringLiteral("Crop / Flip / Rotate"), QStringLiteral("imageCropFlipRotate"), Icon::code(61484)},
         }},
        {QStringLiteral("GIF Tool(s)"),
         {
             {QStringLiteral("Compress Gif"), QStringLiteral("gifimageCompressor"), Icon::code(59034)},
         }},
    };
  }
  return {};
}

Icon outputsIcon() { return Icon::material(0xEBBE); }  // output

void tapTopLevel(TaskProviderBase& provider, const QString& section) {
  provider.openScreen(kVideoCompressor);
  provider.changeShowenScreen(section);
}

void tapTool(TaskProviderBase& provider, const QString& toolId) { provider.openScreen(toolId); }

void tapBack(TaskProviderBase& provider) {
  // A copy: changeShowenScreen overwrites previousScreen before it reads its argument.
  const QString previous = provider.previousScreen;
  provider.changeShowenScreen(previous);
  provider.openScreen(kVideoCompressor);
}

void tapOutputs(TaskProviderBase& provider) {
  if (provider.shownScreen == kSettingsScreen || provider.shownScreen == kAboutScreen) {
    provider.changeShowenScreen(kHomeScreen);
  }
  provider.openScreen(kOutput);
}

}  // namespace HomeNavigation
