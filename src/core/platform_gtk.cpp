// The GTK desktop layer: the launch dialog and the modal error box.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dialog_art.h"
#include "core/launch_settings.h"
#include "core/messages.h"
#include "core/platform.h"

namespace {

// The static local runs gtk_init_check only on the first call and keeps its result. A missing
// display is found once, and the dialog and error box both reuse that answer without trying again.
bool EnsureGtk() {
  static bool ready = gtk_init_check(nullptr, nullptr);
  return ready;
}

// Without this the destroyed window may stay on screen until GTK next runs its loop.
void DrainEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Null for an empty image or a PNG that fails to decode. The stream gets no free function, so the
// embedded bytes stay with the image. The caller gets its own pixbuf reference and drops it once a
// widget holds the pixbuf.
GdkPixbuf* PixbufFromPng(const EmbeddedImage& image) {
  if (!image.data || image.size == 0) return nullptr;
  GInputStream* stream = g_memory_input_stream_new_from_data(image.data, gssize(image.size), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  g_object_unref(stream);
  return pixbuf;
}

// --- Launch dialog ---

struct DialogWidgets {
  // Kept so GtkLaunchDialog can read the choices after the dialog ends, before it is destroyed.
  GtkWidget* dialog;
  GtkWidget* displayModes;
  GtkWidget* fsaa;
  GtkWidget* fullscreen;
  GtkWidget* sound;
};

// Enter is "Go!" and Escape is "Quit" wherever the focus is, except inside an open list popup,
// which has its own window and keeps its keys.
gboolean OnDialogKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  GtkDialog* dialog = GTK_DIALOG(data);
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      // Same response as clicking "Go!", so gtk_dialog_run returns OK. TRUE stops the key from
      // reaching the focused widget.
      gtk_dialog_response(dialog, GTK_RESPONSE_OK);
      return TRUE;
    case GDK_KEY_Escape:
      gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

GtkWidget* Frame(GtkWidget* child) {
  GtkWidget* frame = gtk_frame_new(nullptr);
  // The padding goes on the child, inside the frame's border.
  gtk_container_set_border_width(GTK_CONTAINER(child), 6);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

DialogWidgets BuildDialog() {
  DialogWidgets w;
  w.dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(w.dialog);
  gtk_window_set_title(window, "Vesperine - Morvane");
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_modal(window, TRUE);
  if (GdkPixbuf* icon = PixbufFromPng(DialogIconImage())) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(w.dialog));
  gtk_box_set_spacing(GTK_BOX(content), 6);
  gtk_container_set_border_width(GTK_CONTAINER(content), 6);

  GtkWidget* picture = nullptr;
  if (GdkPixbuf* art = PixbufFromPng(DialogPictureImage())) {
    picture = gtk_image_new_from_pixbuf(art);
    g_object_unref(art);
  } else {
    picture = gtk_image_new_from_icon_name("video-display", GTK_ICON_SIZE_DIALOG);
    // A fixed size keeps the dialog's layout steady when the art cannot be decoded.
    gtk_widget_set_size_request(picture, 182, 175);
  }
  gtk_box_pack_start(GTK_BOX(content), picture, FALSE, FALSE, 0);

  // Display modes: an editable list whose typed text is never parsed (typing clears the row).
  w.displayModes = gtk_combo_box_text_new_with_entry();
  for (const DisplayMode& mode : kDisplayModes) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.displayModes), mode.text);
  }
  // Rows follow kDisplayModes in order, so the default row indexes that table.
  gtk_combo_box_set_active(GTK_COMBO_BOX(w.displayModes), kDefaultDisplayModeRow);

  // Anti-aliasing: a fixed list shown sorted, whatever order the entries are added in.
  w.fsaa = gtk_combo_box_text_new();
  std::vector<std::string> fsaaTexts = {"No FSAA", "2", "4", "6"};
  // Byte order puts the digits before letters: "2", "4", "6", "No FSAA". Row 3 is therefore no
  // multisampling, and kDefaultFsaaRow counts rows in this sorted order.
  std::sort(fsaaTexts.begin(), fsaaTexts.end());
  for (const std::string& text : fsaaTexts) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.fsaa), text.c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(w.fsaa), kDefaultFsaaRow);

  GtkWidget* lists = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(lists), 4);
  gtk_grid_set_column_spacing(GTK_GRID(lists), 8);
  // The display list spans both columns; the FSAA row splits into a label and a list.
  gtk_grid_attach(GTK_GRID(lists), w.displayModes, 0, 0, 2, 1);
  GtkWidget* fsaaLabel = gtk_label_new("FSAA");
  gtk_widget_set_halign(fsaaLabel, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(lists), fsaaLabel, 0, 1, 1, 1);
  gtk_widget_set_hexpand(w.fsaa, TRUE);
  gtk_grid_attach(GTK_GRID(lists), w.fsaa, 1, 1, 1, 1);
  gtk_box_pack_start(GTK_BOX(content), Frame(lists), FALSE, FALSE, 0);

  w.fullscreen = gtk_check_button_new_with_label("Fullscreen");
  w.sound = gtk_check_button_new_with_label("Sound");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.fullscreen), FALSE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.sound), TRUE);
  GtkWidget* checks = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(checks), w.fullscreen, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(checks), w.sound, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Frame(checks), FALSE, FALSE, 0);

  GtkWidget* go = gtk_dialog_add_button(GTK_DIALOG(w.dialog), "Go!", GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(w.dialog), "Quit", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(w.dialog), GTK_RESPONSE_OK);
  g_signal_connect(w.dialog, "key-press-event", G_CALLBACK(OnDialogKey), w.dialog);

  gtk_widget_show_all(w.dialog);
  // Focus starts on "Go!". The key handler also sends Enter to "Go!" wherever the focus moves.
  gtk_widget_grab_focus(go);
  gtk_window_present(window);
  return w;
}

// Names the display GTK was pointed at, so the line says where it looked.
std::string DisplayTried() {
  const char* display = std::getenv("DISPLAY");
  // Unset or empty gives the unset text. Otherwise the value is quoted, for example DISPLAY=":1"
  // gives "cannot open display ':1'".
  if (!display || !*display) return Messages::kOutDisplayUnset;
  return std::string(Messages::kOutDisplayUnreachable) + "'" + display + "'";
}

LaunchResult GtkLaunchDialog(LaunchChoices* choices) {
  // With no display nothing is built, and choices keep what the caller gave.
  if (!EnsureGtk()) {
    std::fprintf(stderr, "%s%s\n", Messages::kOutNoDisplay, DisplayTried().c_str());
    return LaunchResult::kNoDisplay;
  }
  DialogWidgets w = BuildDialog();
  // Blocks in a nested loop until a response comes. Closing the window gives a response other than
  // OK, so it counts as Quit.
  const bool go = gtk_dialog_run(GTK_DIALOG(w.dialog)) == GTK_RESPONSE_OK;
  if (go) {
    // A row is -1 when none is active, as after typing into the display mode entry. Choices are
    // written only on "Go!".
    choices->displayModeRow = gtk_combo_box_get_active(GTK_COMBO_BOX(w.displayModes));
    choices->fsaaRow = gtk_combo_box_get_active(GTK_COMBO_BOX(w.fsaa));
    choices->fullscreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.fullscreen));
    choices->sound = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.sound));
  }
  gtk_widget_destroy(w.dialog);
  DrainEvents();
  return go ? LaunchResult::kGo : LaunchResult::kQuit;
}

// --- Error box ---

void GtkErrorBox(const char* text, const char* caption) {
  // Printed first, so the text also reaches stderr when there is no display to show a box on.
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (!EnsureGtk()) return;
  // Passing the text through "%s" keeps any percent sign in it from being read as a format.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  DrainEvents();
}

// The order matches PlatformLayer's fields: launch dialog, then error box.
const PlatformLayer kGtkLayer = {GtkLaunchDialog, GtkErrorBox};

}  // namespace

// A reference to the static table; Platform::Install copies it into its own.
const PlatformLayer& GtkPlatform() { return kGtkLayer; }
