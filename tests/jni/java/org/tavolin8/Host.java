package org.tavolin8;

import java.util.ArrayList;
import java.util.List;

/**
 * The host class of the JVM test: the six static methods the game calls record what they received,
 * and the four native methods the library implements are answered from Java threads of their own,
 * as a phone's host answers from its UI thread.
 */
public final class Host {
    static {
        // The test passes the library's path; a host on a device loads it by name.
        String library = System.getProperty("tavolin8.library");
        if (library != null && !library.isEmpty()) {
            System.load(library);
        } else {
            System.loadLibrary("tavolin8");
        }
    }

    private static final List<String> calls = new ArrayList<>();

    private Host() {}

    static synchronized void record(String call) {
        calls.add(call);
    }

    /** Every call since the last take, oldest first, as "name arg ...". */
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static void shared() {
        record("shared");
    }

    public static void licences() {
        record("licences");
    }

    public static void privacyPolicy() {
        record("privacyPolicy");
    }

    /** The advertisement stays up until closeAd(). */
    public static void dispInterstitialAds() {
        record("dispInterstitialAds");
    }

    public static void pickGallery(boolean isCard) {
        record("pickGallery " + isCard);
    }

    public static void showColorPicker(boolean isCard, short red, short green, short blue) {
        record("showColorPicker " + isCard + " " + red + " " + green + " " + blue);
    }

    /** The player closed the advertisement: answered from another thread. */
    public static void closeAd() throws InterruptedException {
        answer(new String[] {"adsDismiss"});
    }

    /**
     * Sends the answers one after the other from a new thread and waits for it, so that the caller
     * returns after every answer was handed to the library. Each answer is "name arg ...":
     * "selectedColor true 300 0 -1", "pickGalleryEnd false", "pickGalleryError true false",
     * "adsDismiss".
     */
    public static void answer(String[] answers) throws InterruptedException {
        Thread sender = new Thread(() -> {
            for (String answer : answers) send(answer.split(" "));
        }, "host-answers");
        sender.start();
        sender.join();
    }

    private static void send(String[] words) {
        switch (words[0]) {
            case "selectedColor":
                selectedColor(Boolean.parseBoolean(words[1]), Short.parseShort(words[2]),
                        Short.parseShort(words[3]), Short.parseShort(words[4]));
                break;
            case "pickGalleryEnd":
                pickGalleryEnd(Boolean.parseBoolean(words[1]));
                break;
            case "pickGalleryError":
                pickGalleryError(Boolean.parseBoolean(words[1]), Boolean.parseBoolean(words[2]));
                break;
            case "adsDismiss":
                adsDismiss();
                break;
            default:
                throw new IllegalArgumentException("unknown answer " + words[0]);
        }
    }

    public static native void selectedColor(boolean isCard, short red, short green, short blue);

    public static native void pickGalleryEnd(boolean isCard);

    public static native void pickGalleryError(boolean flag, boolean outOfMemory);

    public static native void adsDismiss();
}
