/*
 * Tests method channels end to end over an in-process bus: a channel on one messenger sends, a
 * handler set on the other answers, and the reply returns through the event loop. Nothing arrives
 * inside invokeMethod, so a test must run events, through call(), settle() or qWaitFor, before it
 * checks a result. A handler stays with its messenger and channel name, so many tests register one
 * through a temporary channel object. Later tests cover the process-wide binding, which has to be
 * left unbound for the tests that assert it, and the view controller's library loading and plugin
 * registry.
 */
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_binding.h"
#include "engine/engine_channel_bus.h"
#include "engine/engine_method_channel.h"
#include "engine/engine_standard_method_codec.h"
#include "engine/engine_view_controller.h"

using channel_test::call;
using channel_test::LogCapture;
using channel_test::settle;

TEST(MethodChannel, CallCrossesTheBusEncodedAndIsAnswered) {
  EngineChannelBus bus;
  EngineMethodChannel native("test", bus.nativeMessenger());
  EngineMethodChannel app("test", bus.appMessenger());
  QByteArray seenBytes;
  // Listens on the messenger itself, below the method codec, so the bytes are seen just as they
  // travel.
  bus.nativeMessenger()->setMessageHandler("raw", [&](const QByteArray& bytes, EngineBinaryReply reply) {
    seenBytes = bytes;
    // Empty bytes decode as "not implemented"; the sender gave no callback, so nobody reads them.
    reply(QByteArray());
  });
  // Sends back both the name and the arguments, so one comparison checks the path there and back.
  native.setMethodCallHandler([](const EngineMethodCall& c, EngineResult result) {
    result.success(EngineList{c.method(), c.arguments()});
  });
  const EngineValue arguments = EngineMap{{"path", QString::fromUtf8("/tmp/ä b.mp4")}};
  EXPECT_EQ(call(app, "echo", arguments), EngineMethodResponse::success(EngineList{"echo", arguments}));

  // What travels is the codec's bytes.
  EngineMethodChannel("raw", bus.appMessenger()).invokeMethod("m", 1);
  // The call has no callback to wait on, so the loop must run before seenBytes is filled.
  settle();
  EXPECT_EQ(seenBytes, EngineStandardMethodCodec::instance().encodeMethodCall(EngineMethodCall("m", 1)));
}

TEST(MethodChannel, MessagesArriveAsLaterEventsInTheOrderSent) {
  EngineChannelBus bus;
  QStringList seen;
  EngineMethodChannel("order", bus.nativeMessenger()).setMethodCallHandler([&](const EngineMethodCall& c, EngineResult r) {
    seen << c.method();
    r.success();
  });
  EngineMethodChannel app("order", bus.appMessenger());
  for (int i = 0; i < 20; ++i) {
    app.invokeMethod(QString::number(i));
  }
  // Has to come before settle(): the loop has not run yet, so an entry here would mean the handler
  // ran inside invokeMethod.
  EXPECT_TRUE(seen.isEmpty()) << "delivered inline";
  settle();
  QStringList expected;
  for (int i = 0; i < 20; ++i) {
    expected << QString::number(i);
  }
  EXPECT_EQ(seen, expected);
}

TEST(MethodChannel, ReplyComesAsALaterEventEvenWhenAnsweredAtOnce) {
  EngineChannelBus bus;
  EngineMethodChannel("now", bus.nativeMessenger()).setMethodCallHandler([](const EngineMethodCall&, EngineResult r) {
    r.success(1);
  });
  bool answered = false;
  EngineMethodChannel("now", bus.appMessenger()).invokeMethod("m", {}, [&](const EngineMethodResponse&) { answered = true; });
  // The handler answers within its own call, yet the reply still needs the event loop, which has
  // not run since the send.
  EXPECT_FALSE(answered);
  // The wait ends as soon as the reply is in; the long limit costs time only when the test fails.
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000));
}

TEST(MethodChannel, AnswersOfEachKindReachTheCaller) {
  EngineChannelBus bus;
  EngineMethodChannel("kinds", bus.nativeMessenger()).setMethodCallHandler([](const EngineMethodCall& c, EngineResult r) {
    if (c.method() == "ok") {
      r.success("fine");
    } else if (c.method() == "fail") {
      r.error("E1", "broken", EngineMap{{"n", 1}});
    } else {
      // A result can also be called with a whole response, which is another way to answer besides
      // success() and error().
      r(EngineMethodNotImplemented());
    }
  });
  EngineMethodChannel app("kinds", bus.appMessenger());
  EXPECT_EQ(call(app, "ok"), EngineMethodResponse::success("fine"));
  EXPECT_EQ(call(app, "fail"), EngineMethodResponse::failure(EngineError{"E1", "broken", EngineMap{{"n", 1}}}));
  EXPECT_EQ(call(app, "other"), EngineMethodResponse::notImplemented());
}

TEST(MethodChannel, ChannelWithoutHandlerIsNotImplemented) {
  EngineChannelBus bus;
  // call() turns silence into a "test-timeout" failure, so this equality also proves that a reply
  // really came.
  EXPECT_EQ(call(EngineMethodChannel("nobody", bus.appMessenger()), "m"), EngineMethodResponse::notImplemented());
  // Removing a handler works the same way.
  EngineMethodChannel native("gone", bus.nativeMessenger());
  native.setMethodCallHandler([](const EngineMethodCall&, EngineResult r) { r.success(); });
  // An empty handler takes away the one set just before, which would have answered with success.
  native.setMethodCallHandler({});
  EXPECT_EQ(call(EngineMethodChannel("gone", bus.appMessenger()), "m"), EngineMethodResponse::notImplemented());
}

TEST(MethodChannel, OnlyTheFirstAnswerCounts) {
  EngineChannelBus bus;
  EngineMethodChannel("twice", bus.nativeMessenger()).setMethodCallHandler([](const EngineMethodCall&, EngineResult r) {
    r.success(1);
    r.error("late");
    r.notImplemented();
  });
  // Must exist before the events run, since the warnings are logged while the call is delivered.
  LogCapture log;
  int answers = 0;
  EngineMethodChannel("twice", bus.appMessenger()).invokeMethod("m", {}, [&](const EngineMethodResponse& response) {
    ++answers;
    EXPECT_EQ(response, EngineMethodResponse::success(1));
  });
  // Keeps running events after the first answer. call() returns at the first one and could miss a
  // second.
  settle();
  EXPECT_EQ(answers, 1);
  // One warning for each of the two late answers, error() and notImplemented().
  EXPECT_EQ(log.count("more than once"), 2);
}

TEST(MethodChannel, DroppedCallIsAnsweredWithAnErrorNotLeftWaiting) {
  EngineChannelBus bus;
  // Returns without touching the result, so no answer can come from the handler.
  EngineMethodChannel("drop", bus.nativeMessenger()).setMethodCallHandler([](const EngineMethodCall&, EngineResult) {});
  LogCapture log;
  const EngineMethodResponse response = call(EngineMethodChannel("drop", bus.appMessenger()), "m");
  EXPECT_TRUE(response.isError());
  // Tells the channel's own error apart from "test-timeout", which call() would give had no reply
  // come.
  EXPECT_EQ(response.error().code, "unanswered");
  EXPECT_EQ(log.count("never answered"), 1);
}

TEST(MethodChannel, MalformedCallGetsAnErrorReplyAndIsLogged) {
  EngineChannelBus bus;
  bool handled = false;
  EngineMethodChannel("strict", bus.nativeMessenger()).setMethodCallHandler([&](const EngineMethodCall&, EngineResult r) {
    handled = true;
    r.success();
  });
  LogCapture log;
  // In turn: no bytes at all, an unknown tag, and a string that claims ten bytes but has one.
  for (const QByteArray& garbage : {QByteArray(), QByteArray::fromHex("ff"), QByteArray::fromHex("070a61")}) {
    std::optional<QByteArray> reply;
    // Sends on the messenger directly, because a method channel would encode a well-formed call.
    bus.appMessenger()->send("strict", garbage, [&](const QByteArray& bytes) { reply = bytes; });
    // Stops the test here on failure, since *reply below needs a value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 60000));
    const auto response = EngineStandardMethodCodec::instance().decodeEnvelope(*reply);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->isError());
    EXPECT_EQ(response->error().code, "malformed-call");
  }
  EXPECT_FALSE(handled);
  EXPECT_EQ(log.count("malformed call on channel \"strict\""), 3);
}

TEST(MethodChannel, MalformedReplyReachesTheCallerAsAnError) {
  EngineChannelBus bus;
  bus.nativeMessenger()->setMessageHandler("bad", [](const QByteArray&, EngineBinaryReply reply) {
    // An envelope starts with 00 for success or 01 for an error, so a first byte of 09 is neither.
    reply(QByteArray::fromHex("0907"));
  });
  LogCapture log;
  const EngineMethodResponse response = call(EngineMethodChannel("bad", bus.appMessenger()), "m");
  EXPECT_TRUE(response.isError());
  EXPECT_EQ(response.error().code, "malformed-reply");
  EXPECT_EQ(log.count("malformed reply"), 1);
}

TEST(MethodChannel, BothDirectionsWork) {
  EngineChannelBus bus;
  // The roles are swapped here: the app side answers and the native side calls.
  EngineMethodChannel("both", bus.appMessenger()).setMethodCallHandler([](const EngineMethodCall& c, EngineResult r) {
    r.success("app:" + c.method());
  });
  EXPECT_EQ(call(EngineMethodChannel("both", bus.nativeMessenger()), "x"), EngineMethodResponse::success("app:x"));
}

TEST(EngineBindingTest, UnboundMessengerAnswersNotImplementedPromptly) {
  // A binding left over from an earlier test would make the check below meaningless, so the test
  // stops at once.
  ASSERT_FALSE(EngineBinding::isBound());
  EngineMethodChannel channel("anything", EngineBinding::defaultBinaryMessenger());
  EXPECT_EQ(call(channel, "m"), EngineMethodResponse::notImplemented());
}

TEST(EngineBindingTest, AppHandlersFollowTheBoundEngine) {
  // A handler set before any engine is bound serves each engine bound later.
  EngineMethodChannel("late", EngineBinding::defaultBinaryMessenger()).setMethodCallHandler(
      [](const EngineMethodCall& c, EngineResult r) { r.success(c.method()); });
  // Each round has a new bus but the handler is set just once, so the second round shows that it
  // outlives an engine.
  for (int round = 0; round < 2; ++round) {
    EngineChannelBus bus;
    EngineBinding::bind(bus.appMessenger(), nullptr);
    EXPECT_EQ(call(EngineMethodChannel("late", bus.nativeMessenger()), "hi"), EngineMethodResponse::success("hi"));
    // Unbinds while this round's bus is still alive; the next round binds a different one.
    EngineBinding::unbind(bus.appMessenger());
  }
  // The default messenger outlives this test, so the handler is removed to keep it away from later
  // tests.
  EngineMethodChannel("late", EngineBinding::defaultBinaryMessenger()).setMethodCallHandler({});
  EXPECT_FALSE(EngineBinding::isBound());
}

TEST(EngineViewControllerTest, MissingAppLibraryFailsWithOneLineNamingThePath) {
  QTemporaryDir dir;
  EngineViewController controller;
  // The directory is new and empty, so the path names a file that does not exist.
  controller.setAppLibraryPath(dir.filePath("libApp.so"));
  QString error;
  EXPECT_FALSE(controller.run(&error));
  EXPECT_TRUE(error.contains(dir.filePath("libApp.so"))) << error.toStdString();
  EXPECT_FALSE(error.contains('\n'));
}

TEST(EngineViewControllerTest, LibraryWithoutTheEntryFunctionIsRefused) {
  EngineViewController controller;
  // Needs a real library beside the test program: loading has to succeed for the run to fail on
  // the missing function.
  controller.setAppLibraryPath(QCoreApplication::applicationDirPath() + "/libengine.so");
  QString error;
  EXPECT_FALSE(controller.run(&error));
  EXPECT_TRUE(error.contains("tervikAppMain")) << error.toStdString();
}

TEST(EngineViewControllerTest, FileThatIsNotALibraryIsRefused) {
  QTemporaryDir dir;
  QFile file(dir.filePath("libApp.so"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a library");
  // QFile buffers what is written; closing puts the bytes on disk before the controller opens the
  // file.
  file.close();
  EngineViewController controller;
  controller.setAppLibraryPath(file.fileName());
  QString error;
  EXPECT_FALSE(controller.run(&error));
  EXPECT_TRUE(error.contains(file.fileName())) << error.toStdString();
}

TEST(EngineViewControllerTest, PluginKeysKeepTheirRegistrationOrder) {
  EngineViewController controller;
  // "B" goes first so that a sorted key list, A then B, would fail the order check below.
  EnginePluginRegistrar* b = controller.registrarForPlugin("B");
  controller.registrarForPlugin("A");
  // Asking again for a known key gives the same registrar and adds no second key.
  EXPECT_EQ(controller.registrarForPlugin("B"), b);
  EXPECT_EQ(controller.pluginKeys(), QStringList({"B", "A"}));
  EXPECT_EQ(b->view(), controller.view());
  EXPECT_EQ(b->messenger(), controller.binaryMessenger());
}
