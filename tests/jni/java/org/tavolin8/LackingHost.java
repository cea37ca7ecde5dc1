package org.tavolin8;

/**
 * A host class that an older or broken host app might ship: "licences" is there, "pickGallery" has
 * the wrong signature, "shared" throws, and the other methods are missing.
 */
public final class LackingHost {
    private LackingHost() {}

    public static void licences() {
        Host.record("LackingHost.licences");
    }

    public static void pickGallery(int which) {
        Host.record("LackingHost.pickGallery " + which);
    }

    public static void shared() {
        Host.record("LackingHost.shared");
        throw new IllegalStateException("no share service");
    }
}
