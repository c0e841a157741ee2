/*
 * Opens a media file with the FFmpeg libraries and copies what they report into a Json object with
 * streams, chapters and format sections, under ffprobe's key names. probeReport hands the path to
 * read, which opens the input, looks into its streams and opens their decoders before any section
 * is built, so each section sees finished data. stream, chapter and formatSection then each fill
 * one object, sharing addTime and addTags for times and tags. Errors travel as text: read returns
 * a reason, and probeReport turns it into a test failure and a null report.
 */
#include "support/media_probe.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/stereo3d.h>
}

namespace fixtures {

namespace {

// ffprobe prints rationals as "num/den" (rates, time bases) or "num:den" (aspect ratios).
std::string ratio(AVRational q, char separator) { return std::to_string(q.num) + separator + std::to_string(q.den); }

// Seconds as ffprobe prints them: six decimals.
std::string seconds(std::int64_t ts, AVRational timeBase) {
  // For example ts 3003 in a time base of 1/30000 gives "0.100100". snprintf keeps an extreme
  // value within the buffer by cutting it.
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(ts) * av_q2d(timeBase));
  return text;
}

// Texts from the file (its name, tags) as ffprobe prints them: an invalid UTF-8 sequence is left out.
std::string validated(const char* text) {
  // Copies sequence by sequence, so the bytes "a", 0xFF, "b" come out as "ab". The text must not
  // be null, since its length is measured first.
  std::string out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  const auto* end = p + std::char_traits<char>::length(text);
  while (p < end) {
    // av_utf8_decode moves p on even when it fails, which is what ends the loop on bad bytes. The
    // start is kept here because p no longer shows it afterwards.
    const auto* start = p;
    std::int32_t code = 0;
    // With this flag surrogates, non-characters and codes beyond the Unicode range still pass;
    // only malformed sequences are dropped.
    const bool valid = av_utf8_decode(&code, &p, end, AV_UTF8_FLAG_ACCEPT_ALL) >= 0;
    if (valid) out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
  }
  return out;
}

// A null dictionary adds no "tags" key at all. Keys are stored as they stand; only the values go
// through validated.
void addTags(Json& section, const AVDictionary* tags) {
  if (!tags) return;
  Json out = Json::object();
  // Handing the last entry back to av_dict_get makes it go on behind that entry; null starts at
  // the first, and a null result ends the walk.
  const AVDictionaryEntry* tag = nullptr;
  while ((tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX))) out[tag->key] = validated(tag->value);
  section["tags"] = std::move(out);
}

// A time and its seconds, left out where ffprobe prints "N/A" (which JSON leaves out): an unknown
// time, or a length of 0.
void addTime(Json& section, const char* tsKey, const char* timeKey, std::int64_t ts, AVRational timeBase,
             bool isDuration) {
  // isDuration exists because 0 means different things: a start of 0 is a real time and is printed
  // as "0.000000", while a length of 0 counts as unknown.
  if (ts == AV_NOPTS_VALUE || (isDuration && ts == 0)) return;
  // tsKey is null for callers that have no raw timestamp to show or have written it themselves, as
  // chapter does.
  if (tsKey) section[tsKey] = ts;
  section[timeKey] = seconds(ts, timeBase);
}

// The colour names ffprobe leaves out while unspecified.
template <typename Value>
void addColour(Json& stream, const char* key, Value value, Value unspecified, const char* (*name)(Value)) {
  // Both tests are needed: the library gives the unspecified value a name of its own, and gives
  // null for a value outside its table.
  const char* text = name(value);
  if (text && value != unspecified) stream[key] = text;
}

// The type decides which struct the bytes are read as. A type without a branch here still gets its
// "side_data_type", and nothing more.
Json sideData(const AVPacketSideData& sd) {
  Json out = Json::object();
  const char* name = av_packet_side_data_name(sd.type);
  out["side_data_type"] = name ? name : "unknown";
  // The matrix is nine 32-bit integers, so 36 bytes must be there before the loops read them.
  if (sd.type == AV_PKT_DATA_DISPLAYMATRIX && sd.size >= 9 * 4) {
    std::string matrix = "\n";
    const std::uint8_t* data = sd.data;
    // Writes one line per row, led by the row number in eight hex digits: "00000000: ", "00000001:
    // ", "00000002: ". The leading and closing line breaks are part of the value.
    for (int row = 0; row < 3; ++row) {
      char text[64];
      std::snprintf(text, sizeof text, "%08x: ", row);
      matrix += text;
      for (int column = 0; column < 3; ++column, data += 4) {
        // Eleven columns just hold the longest 32-bit number, -2147483648; 65536 gets six spaces
        // of padding. AV_RN32 reads in the machine's byte order and needs no alignment.
        std::snprintf(text, sizeof text, " %11d", static_cast<int>(AV_RN32(data)));
        matrix += text;
      }
      matrix += "\n";
    }
    out["displaymatrix"] = matrix;
    // Starts again from sd.data, as data has moved past the ninth number by now. The angle is a
    // double in degrees, and the cast drops its fraction.
    out["rotation"] = static_cast<long long>(av_display_rotation_get(reinterpret_cast<const std::int32_t*>(sd.data)));
  } else if (sd.type == AV_PKT_DATA_STEREO3D) {
    const auto* stereo = reinterpret_cast<const AVStereo3D*>(sd.data);
    out["type"] = av_stereo3d_type_name(stereo->type);
    out["inverted"] = (stereo->flags & AV_STEREO3D_FLAG_INVERT) ? 1 : 0;
  } else if (sd.type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA) {
    const auto* m = reinterpret_cast<const AVMasteringDisplayMetadata*>(sd.data);
    // Primaries and luminance have separate flags, so either group can be there without the other.
    // ratio does not reduce: 34000/50000 is printed just like that.
    if (m->has_primaries) {
      const char* names[3] = {"red", "green", "blue"};
      for (int i = 0; i < 3; ++i) {
        out[std::string(names[i]) + "_x"] = ratio(m->display_primaries[i][0], '/');
        out[std::string(names[i]) + "_y"] = ratio(m->display_primaries[i][1], '/');
      }
      out["white_point_x"] = ratio(m->white_point[0], '/');
      out["white_point_y"] = ratio(m->white_point[1], '/');
    }
    if (m->has_luminance) {
      out["min_luminance"] = ratio(m->min_luminance, '/');
      out["max_luminance"] = ratio(m->max_luminance, '/');
    }
  } else if (sd.type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL) {
    const auto* light = reinterpret_cast<const AVContentLightMetadata*>(sd.data);
    out["max_content"] = light->MaxCLL;
    out["max_average"] = light->MaxFALL;
  } else if (sd.type == AV_PKT_DATA_CPB_PROPERTIES) {
    const auto* cpb = reinterpret_cast<const AVCPBProperties*>(sd.data);
    out["max_bitrate"] = cpb->max_bitrate;
    out["min_bitrate"] = cpb->min_bitrate;
    out["avg_bitrate"] = cpb->avg_bitrate;
    out["buffer_size"] = cpb->buffer_size;
    // Printed as ffprobe prints every integer: signed, so an unknown delay is -1.
    out["vbv_delay"] = static_cast<long long>(cpb->vbv_delay);
  } else if (sd.type == AV_PKT_DATA_AUDIO_SERVICE_TYPE) {
    out["service_type"] = *reinterpret_cast<const int*>(sd.data);
  } else if (sd.type == AV_PKT_DATA_MPEGTS_STREAM_ID) {
    out["id"] = *sd.data;
  }
  return out;
}

// decoder is null when read found none for the stream; the keys that come from it are then absent,
// and the rest is filled from the codec parameters and the stream.
Json stream(const AVFormatContext* format, AVStream* st, const AVCodecContext* decoder) {
  const AVCodecParameters* par = st->codecpar;
  Json out = Json::object();
  out["index"] = st->index;
  if (const AVCodecDescriptor* cd = avcodec_descriptor_get(par->codec_id)) {
    out["codec_name"] = cd->name;
    out["codec_long_name"] = cd->long_name ? cd->long_name : "unknown";
  }
  // Three outcomes: a named profile gives its name, one without a name gives its number as text,
  // and FF_PROFILE_UNKNOWN gives no key.
  if (const char* profile = avcodec_profile_name(par->codec_id, par->profile)) {
    out["profile"] = profile;
  } else if (par->profile != FF_PROFILE_UNKNOWN) {
    out["profile"] = std::to_string(par->profile);
  }
  if (const char* type = av_get_media_type_string(par->codec_type)) out["codec_type"] = type;
  // av_fourcc_make_string writes into this buffer and returns it. Bytes that are not printable
  // appear as numbers in brackets, so a tag of 0 reads "[0][0][0][0]".
  char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
  out["codec_tag_string"] = av_fourcc_make_string(tag, par->codec_tag);
  char tagNumber[16];
  // At least four hex digits, so a tag of 0 gives "0x0000". The first character sits in the lowest
  // byte: "avc1" gives "0x31637661".
  std::snprintf(tagNumber, sizeof tagNumber, "0x%04" PRIx32, par->codec_tag);
  out["codec_tag"] = tagNumber;

  switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
      out["width"] = par->width;
      out["height"] = par->height;
      // These values live in the decoder's context and have no counterpart in the codec
      // parameters.
      if (decoder) {
        out["coded_width"] = decoder->coded_width;
        out["coded_height"] = decoder->coded_height;
        out["closed_captions"] = (decoder->properties & FF_CODEC_PROPERTY_CLOSED_CAPTIONS) ? 1 : 0;
        out["film_grain"] = (decoder->properties & FF_CODEC_PROPERTY_FILM_GRAIN) ? 1 : 0;
      }
      out["has_b_frames"] = par->video_delay;
      // Takes a non-const context, hence the cast. A numerator of 0 means the ratio is unknown,
      // and then neither aspect ratio is written.
      const AVRational sar = av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(format), st, nullptr);
      if (sar.num) {
        AVRational dar;
        // Display ratio = width * sar.num : height * sar.den, reduced. For 720x576 with 16:15 that
        // is 11520:8640, so 4:3. The products are made in 64 bits because they can exceed an int.
        av_reduce(&dar.num, &dar.den, static_cast<std::int64_t>(par->width) * sar.num,
                  static_cast<std::int64_t>(par->height) * sar.den, 1024 * 1024);
        out["sample_aspect_ratio"] = ratio(sar, ':');
        out["display_aspect_ratio"] = ratio(dar, ':');
      }
      // par->format is a plain int whose meaning depends on the stream type: a pixel format here,
      // a sample format for audio. An unset format has no name and leaves the key out.
      if (const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format))) out["pix_fmt"] = pixels;
      out["level"] = par->level;
      addColour(out, "color_range", par->color_range, AVCOL_RANGE_UNSPECIFIED, av_color_range_name);
      addColour(out, "color_space", par->color_space, AVCOL_SPC_UNSPECIFIED, av_color_space_name);
      addColour(out, "color_transfer", par->color_trc, AVCOL_TRC_UNSPECIFIED, av_color_transfer_name);
      addColour(out, "color_primaries", par->color_primaries, AVCOL_PRI_UNSPECIFIED, av_color_primaries_name);
      addColour(out, "chroma_location", par->chroma_location, AVCHROMA_LOC_UNSPECIFIED, av_chroma_location_name);
      // An unknown field order falls to the default branch and leaves the key out.
      switch (par->field_order) {
        case AV_FIELD_PROGRESSIVE:
          out["field_order"] = "progressive";
          break;
        case AV_FIELD_TT:
          out["field_order"] = "tt";
          break;
        case AV_FIELD_BB:
          out["field_order"] = "bb";
          break;
        case AV_FIELD_TB:
          out["field_order"] = "tb";
          break;
        case AV_FIELD_BT:
          out["field_order"] = "bt";
          break;
        default:
          break;
      }
      if (decoder) out["refs"] = decoder->refs;
      break;
    }
    case AVMEDIA_TYPE_AUDIO: {
      if (const char* samples = av_get_sample_fmt_name(static_cast<AVSampleFormat>(par->format))) {
        out["sample_fmt"] = samples;
      }
      // Stored as text, like the bit rates and nb_frames, while channels stays a number; a reader
      // of the report has to expect the matching kind.
      out["sample_rate"] = std::to_string(par->sample_rate);
      out["channels"] = par->ch_layout.nb_channels;
      // With an unspecified order only the channel count is known, so there is no layout to
      // describe.
      if (par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        char layout[128];
        av_channel_layout_describe(&par->ch_layout, layout, sizeof layout);
        out["channel_layout"] = layout;
      }
      // 0 for codecs without a fixed sample size, such as AAC; the key is written all the same.
      out["bits_per_sample"] = av_get_bits_per_sample(par->codec_id);
      break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
      if (par->width) out["width"] = par->width;
      if (par->height) out["height"] = par->height;
      break;
    default:
      break;
  }

  // The decoder's own exported options (H.264's "is_avc", ...), as ffprobe shows its private data.
  if (decoder && decoder->codec->priv_class) {
    // av_opt_next starts at the first option when given null. The walk needs private data that
    // begins with a class pointer, which is what the priv_class test above ensures.
    const AVOption* option = nullptr;
    while ((option = av_opt_next(decoder->priv_data, option))) {
      if (!(option->flags & AV_OPT_FLAG_EXPORT)) continue;
      // av_opt_get allocates this text on success and leaves it to the caller, hence the av_free.
      std::uint8_t* text = nullptr;
      if (av_opt_get(decoder->priv_data, option->name, 0, &text) >= 0) {
        out[option->name] = reinterpret_cast<const char*>(text);
        av_free(text);
      }
    }
  }

  // Only formats that set this flag show stream ids; an id of 256 reads "0x100".
  if (format->iformat->flags & AVFMT_SHOW_IDS) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", st->id);
    out["id"] = id;
  }
  // Rates are written without a test, so a stream with no frame rate shows "0/0" instead of
  // lacking the key.
  out["r_frame_rate"] = ratio(st->r_frame_rate, '/');
  out["avg_frame_rate"] = ratio(st->avg_frame_rate, '/');
  out["time_base"] = ratio(st->time_base, '/');
  addTime(out, "start_pts", "start_time", st->start_time, st->time_base, false);
  addTime(out, "duration_ts", "duration", st->duration, st->time_base, true);
  if (par->bit_rate > 0) out["bit_rate"] = std::to_string(par->bit_rate);
  if (decoder && decoder->rc_max_rate > 0) out["max_bit_rate"] = std::to_string(decoder->rc_max_rate);
  if (decoder && decoder->bits_per_raw_sample > 0)
    out["bits_per_raw_sample"] = std::to_string(decoder->bits_per_raw_sample);
  // 0 means that the container did not tell the number of frames.
  if (st->nb_frames) out["nb_frames"] = std::to_string(st->nb_frames);
  if (par->extradata_size > 0) out["extradata_size"] = par->extradata_size;

  // Each flag in the table is written as 0 or 1, so a disposition object has the same keys for
  // every stream.
  static const std::pair<const char*, int> kDispositions[] = {
      {"default", AV_DISPOSITION_DEFAULT},
      {"dub", AV_DISPOSITION_DUB},
      {"original", AV_DISPOSITION_ORIGINAL},
      {"comment", AV_DISPOSITION_COMMENT},
      {"lyrics", AV_DISPOSITION_LYRICS},
      {"karaoke", AV_DISPOSITION_KARAOKE},
      {"forced", AV_DISPOSITION_FORCED},
      {"hearing_impaired", AV_DISPOSITION_HEARING_IMPAIRED},
      {"visual_impaired", AV_DISPOSITION_VISUAL_IMPAIRED},
      {"clean_effects", AV_DISPOSITION_CLEAN_EFFECTS},
      {"attached_pic", AV_DISPOSITION_ATTACHED_PIC},
      {"timed_thumbnails", AV_DISPOSITION_TIMED_THUMBNAILS},
      {"captions", AV_DISPOSITION_CAPTIONS},
      {"descriptions", AV_DISPOSITION_DESCRIPTIONS},
      {"metadata", AV_DISPOSITION_METADATA},
      {"dependent", AV_DISPOSITION_DEPENDENT},
      {"still_image", AV_DISPOSITION_STILL_IMAGE},
  };
  Json disposition = Json::object();
  for (const auto& [name, flag] : kDispositions) disposition[name] = (st->disposition & flag) ? 1 : 0;
  out["disposition"] = std::move(disposition);
  addTags(out, st->metadata);
  if (st->nb_side_data) {
    Json list = Json::array();
    for (int i = 0; i < st->nb_side_data; ++i) list.push_back(sideData(st->side_data[i]));
    out["side_data_list"] = std::move(list);
  }
  return out;
}

// Start and end appear twice, as raw ticks and as seconds: a start of 1500 at 1/1000 gives 1500
// and "1.500000". addTime gets no raw key because the ticks are stored here directly.
Json chapter(const AVChapter* c) {
  Json out = Json::object();
  out["id"] = c->id;
  out["time_base"] = ratio(c->time_base, '/');
  out["start"] = c->start;
  addTime(out, nullptr, "start_time", c->start, c->time_base, false);
  out["end"] = c->end;
  addTime(out, nullptr, "end_time", c->end, c->time_base, false);
  addTags(out, c->metadata);
  return out;
}

Json formatSection(const AVFormatContext* format) {
  Json out = Json::object();
  out["filename"] = validated(format->url);
  out["nb_streams"] = format->nb_streams;
  out["nb_programs"] = format->nb_programs;
  out["format_name"] = format->iformat->name;
  out["format_long_name"] = format->iformat->long_name ? format->iformat->long_name : "unknown";
  // The container's own times count in microseconds, unlike the streams' times: a duration of
  // 2500000 reads "2.500000".
  addTime(out, nullptr, "start_time", format->start_time, AV_TIME_BASE_Q, false);
  addTime(out, nullptr, "duration", format->duration, AV_TIME_BASE_Q, true);
  // pb is null for formats that do their own input, and avio_size is negative when the size cannot
  // be told; both leave "size" out.
  const std::int64_t size = format->pb ? avio_size(format->pb) : -1;
  if (size >= 0) out["size"] = std::to_string(size);
  if (format->bit_rate > 0) out["bit_rate"] = std::to_string(format->bit_rate);
  out["probe_score"] = format->probe_score;
  addTags(out, format->metadata);
  return out;
}

// Deleters for the unique_ptrs in read. The library's closing functions take the address of a
// pointer and set it to null, so each gets the address of its own parameter.
struct CloseInput {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct FreeDecoder {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

// Reads the file as ffprobe opens it (every program of a transport stream, the streams' facts
// from their first packets, a decoder bound to each); an error text when it would refuse it.
std::string read(const QByteArray& path, Json& report) {
  // avformat_open_input swaps this dictionary for one with the options nobody used, so it is freed
  // below before the result is tested; that covers success and failure alike.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
  AVFormatContext* opened = nullptr;
  const int openResult = avformat_open_input(&opened, path.constData(), nullptr, &options);
  av_dict_free(&options);
  if (openResult < 0) return "cannot open it";
  // Ownership starts only here: a failed avformat_open_input has already freed the context. From
  // this line on every return closes the input.
  const std::unique_ptr<AVFormatContext, CloseInput> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return "cannot read its streams";

  std::vector<std::unique_ptr<AVCodecContext, FreeDecoder>> decoders;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* st = format->streams[i];
    // An empty slot goes in first, so that decoders[i] belongs to streams[i] even when one of the
    // continues below skips the stream.
    decoders.emplace_back();
    if (st->codecpar->codec_id == AV_CODEC_ID_PROBE) continue;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    // A codec without a decoder is no error; the stream is reported with fewer keys. A decoder
    // that exists but fails to open makes the whole read fail.
    if (!codec) continue;
    std::unique_ptr<AVCodecContext, FreeDecoder> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0) return "cannot set up a decoder";
    // Set before avcodec_open2, so that the decoder already has the packets' time base while it
    // opens.
    decoder->pkt_timebase = st->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return "cannot open the decoder of a stream";
    decoders.back() = std::move(decoder);
  }

  Json streams = Json::array();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    streams.push_back(stream(format.get(), format->streams[i], decoders[i].get()));
  }
  Json chapters = Json::array();
  for (unsigned i = 0; i < format->nb_chapters; ++i) chapters.push_back(chapter(format->chapters[i]));
  // report is touched only now, after the steps that can return an error; an empty text then tells
  // probeReport that it worked.
  report = Json::object();
  report["streams"] = std::move(streams);
  report["chapters"] = std::move(chapters);
  report["format"] = formatSection(format.get());
  return {};
}

}  // namespace

// ADD_FAILURE marks the test as failed but does not end it, so the caller goes on with a null Json
// and must cope with that.
Json probeReport(const QString& path) {
  Json report;
  const std::string error = read(path.toUtf8(), report);
  if (!error.empty()) {
    ADD_FAILURE() << "ffprobe would not read " << path.toStdString() << ": " << error;
    return Json();
  }
  return report;
}

}  // namespace fixtures
