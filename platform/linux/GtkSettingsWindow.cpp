#include "platform/linux/GtkSettingsWindow.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/Log.h"
#include "platform/common/SettingsControlValues.h"
#include "platform/linux/LinuxWords.h"

namespace platform::lnx {

namespace {

constexpr int kBorder = 18;
constexpr int kSpacing = 10;
constexpr int kMessageWidthInCharacters = 52;
constexpr int kFieldWidthInCharacters = 12;
// No Linux file manager names its copy window after a setting, so the window leaves its
// field out.
constexpr std::string_view kCopyWindowTitleKey = "CopyWindowTitle";
constexpr const char* kSecondsProblem = marked("Enter whole seconds from 0 to 2147483647 (0: at every change).");

const char* colorName(Color color) { return color == Color::Red ? "red" : color == Color::Gray ? "gray" : "black"; }

// Red and gray as the message draws them; black is the theme's own text colour.
void applyColor(GtkLabel* label, Color color) {
  // Null attributes remove a colour set earlier, which lets the theme's colour through again.
  if (color == Color::Black) {
    gtk_label_set_attributes(label, nullptr);
    return;
  }
  PangoAttrList* attributes = pango_attr_list_new();
  // Pango's channels run from 0 to 0xffff, so 0xcccc is 80% red. The list takes over the inserted
  // attribute.
  if (color == Color::Red)
    pango_attr_list_insert(attributes, pango_attr_foreground_new(0xcccc, 0, 0));
  else
    pango_attr_list_insert(attributes, pango_attr_foreground_new(0x8888, 0x8a8a, 0x8585));
  gtk_label_set_attributes(label, attributes);
  // The label holds its own reference to the list by now.
  pango_attr_list_unref(attributes);
}

// Holds its own reference, so the widget lives as long as its owner whoever else lets go.
GtkWidget* kept(GtkWidget* widget) { return GTK_WIDGET(g_object_ref_sink(widget)); }

// What a screen reader says for the control, also where GTK would take no name of its own.
void nameForScreenReaders(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

}  // namespace

GtkMessageField::GtkMessageField(const UserInterfaceObject& description)
    : label_(kept(gtk_label_new(""))),
      text_(desktopWords(description.text)),
      color_(common::colorNamed(description.color)) {
  gtk_label_set_text(GTK_LABEL(label_), text_.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label_), kMessageWidthInCharacters);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  applyColor(GTK_LABEL(label_), color_);
}

GtkMessageField::~GtkMessageField() { g_object_unref(label_); }

void GtkMessageField::setStringValue(const String* text) {
  text_ = text ? desktopWords(text->text()) : std::string();
  gtk_label_set_text(GTK_LABEL(label_), text_.c_str());
}

void GtkMessageField::setTextColor(Color color) {
  color_ = color;
  applyColor(GTK_LABEL(label_), color_);
}

GtkSettingsControl::GtkSettingsControl(const UserInterfaceObject& description, ControlUse use)
    : description_(description), use_(std::move(use)) {
  const std::string title = desktopWords(description.title);
  if (description.kind == "checkbox") {
    input_ = row_ = kept(gtk_check_button_new_with_label(title.c_str()));
    g_signal_connect(input_, "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer self) {
                       auto* control = static_cast<GtkSettingsControl*>(self);
                       control->use_(control->description_,
                                     Ref<Object>::retain(Number::boolean(gtk_toggle_button_get_active(button))));
                     }),
                     this);
  } else if (description.kind == "field") {
    makeField(title);
  } else {
    input_ = row_ = kept(gtk_button_new_with_label(title.c_str()));
    gtk_widget_set_halign(row_, GTK_ALIGN_START);
    g_signal_connect(input_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       auto* control = static_cast<GtkSettingsControl*>(self);
                       control->use_(control->description_, nullptr);
                     }),
                     this);
  }
  nameForScreenReaders(input_, title);
}

// The label names the entry for screen readers (labelled-by and label-for), and what the
// field does not take is said on the line below it, red, and as the entry's description.
void GtkSettingsControl::makeField(const std::string& title) {
  row_ = kept(gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing / 2));
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing);
  input_ = kept(gtk_entry_new());
  gtk_entry_set_width_chars(GTK_ENTRY(input_), kFieldWidthInCharacters);
  GtkWidget* label = gtk_label_new(title.c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), input_);
  gtk_box_pack_start(GTK_BOX(line), label, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(line), input_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row_), line, FALSE, FALSE, 0);
  problem_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(problem_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(problem_), kMessageWidthInCharacters);
  gtk_label_set_xalign(GTK_LABEL(problem_), 0);
  applyColor(GTK_LABEL(problem_), Color::Red);
  gtk_widget_set_no_show_all(problem_, TRUE);
  gtk_box_pack_start(GTK_BOX(row_), problem_, FALSE, FALSE, 0);
  g_signal_connect(input_, "activate",
                   G_CALLBACK(+[](GtkEntry*, gpointer self) { static_cast<GtkSettingsControl*>(self)->commitField(); }),
                   this);
  g_signal_connect(input_, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkSettingsControl*>(self)->commitField();
                     return FALSE;
                   }),
                   this);
}

// Its window may have gone before it: the widgets then live on, inert, until let go here.
GtkSettingsControl::~GtkSettingsControl() {
  // Comes first because the window may still hold the widgets: a later signal would otherwise call
  // into a destroyed control.
  g_signal_handlers_disconnect_by_data(input_, this);
  // A checkbox or button has only one reference, so releasing both pointers would be one release
  // too many.
  if (input_ != row_) g_object_unref(input_);
  g_object_unref(row_);
}

void GtkSettingsControl::refresh() {
  g_signal_handlers_block_matched(input_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  if (description_.kind == "checkbox")
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(input_), common::checkboxShows(description_));
  else if (description_.kind == "field")
    gtk_entry_set_text(GTK_ENTRY(input_), common::fieldShows(description_).c_str());
  g_signal_handlers_unblock_matched(input_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  if (problem_) sayProblem("");
}

void GtkSettingsControl::enableBy(const GtkSettingsControl& checkbox) {
  g_object_bind_property(checkbox.input_, "active", row_, "sensitive", G_BINDING_SYNC_CREATE);
}

// False for a field or plain button, which are not toggle buttons.
bool GtkSettingsControl::isChecked() const {
  return GTK_IS_TOGGLE_BUTTON(input_) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(input_));
}

bool GtkSettingsControl::isEnabled() const { return gtk_widget_is_sensitive(input_); }

std::string GtkSettingsControl::problem() const {
  return problem_ ? gtk_label_get_text(GTK_LABEL(problem_)) : std::string();
}

std::string GtkSettingsControl::text() const {
  if (GTK_IS_ENTRY(input_)) return gtk_entry_get_text(GTK_ENTRY(input_));
  // A check button is also a GtkButton, so this gives the label of either.
  return gtk_button_get_label(GTK_BUTTON(input_));
}

void GtkSettingsControl::click() {
  // Covers checkboxes too, where the click flips the state and so emits "toggled". Does nothing
  // for a field.
  if (GTK_IS_BUTTON(input_)) gtk_button_clicked(GTK_BUTTON(input_));
}

void GtkSettingsControl::enter(const std::string& text) {
  if (!GTK_IS_ENTRY(input_)) return;
  gtk_entry_set_text(GTK_ENTRY(input_), text.c_str());
  // Runs commitField through the signal, the same path as the user's Return.
  g_signal_emit_by_name(input_, "activate");
}

// A field writes only what the user changed, and only a value the window takes for its
// setting; any other text stays, for the user to mend, with the reason beside it.
void GtkSettingsControl::commitField() {
  std::string text = gtk_entry_get_text(GTK_ENTRY(input_));
  Ref<Object> value = common::fieldTakes(description_, text) ? common::fieldValue(description_, text) : nullptr;
  sayProblem(value ? "" : translated(kSecondsProblem));
  if (value && text != common::fieldShows(description_)) use_(description_, std::move(value));
}

void GtkSettingsControl::sayProblem(const std::string& problem) {
  gtk_label_set_text(GTK_LABEL(problem_), problem.c_str());
  gtk_widget_set_visible(problem_, !problem.empty());
  atk_object_set_description(gtk_widget_get_accessible(input_), problem.c_str());
}

// The box is not kept separately: the window owns it once it is added.
GtkSettingsWindow::GtkSettingsWindow(const UserInterfaceObject& description)
    : title_(description.title),
      window_(kept(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing)) {
  gtk_window_set_title(GTK_WINDOW(window_), title_.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window_), kBorder);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  // GTK would otherwise destroy the window on closing; hiding it lets orderFront show the same one
  // again.
  g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
}

GtkSettingsWindow::~GtkSettingsWindow() {
  // Removes the window from GTK, which holds top-level windows itself; dropping our reference
  // alone would not close it. The fields and controls are released after this body.
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

// Showing the window is asked twice in a row (front, activate, front): it is logged once
// for as long as it stays shown with the same messages.
void GtkSettingsWindow::orderFront() {
  const bool wasShown = isVisible();
  for (const Ref<GtkSettingsControl>& control : controls_) control->refresh();
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  std::string messages;
  for (const Ref<GtkMessageField>& field : fields_)
    if (!field->text().empty()) messages += " " + field->text() + " (" + colorName(field->color()) + ")";
  if (wasShown && messages == logged_) return;
  logged_ = messages;
  NSLog("Window \"%s\" shown:%s", {title_, messages});
}

bool GtkSettingsWindow::isVisible() const { return gtk_widget_get_visible(window_); }

// Packing order is the order on screen, from top to bottom.
void GtkSettingsWindow::add(Ref<GtkMessageField> field) {
  gtk_box_pack_start(GTK_BOX(box_), field->widget(), FALSE, FALSE, 0);
  fields_.push_back(std::move(field));
}

// A control kept out of the window still holds its setting, for whoever writes it.
void GtkSettingsWindow::add(Ref<GtkSettingsControl> control) {
  for (const Ref<GtkSettingsControl>& earlier : controls_)
    if (earlier->described().name == control->described().enabledBy) control->enableBy(*earlier);
  if (control->described().key != kCopyWindowTitleKey)
    gtk_box_pack_start(GTK_BOX(box_), control->widget(), FALSE, FALSE, 0);
  controls_.push_back(std::move(control));
}

void GtkSettingsWindow::tellUser(const std::string& text) {
  Ref<String> message = String::create(text);
  if (!fields_.empty()) fields_.front()->setStringValue(message.get());
}

unsigned long GtkSettingsWindow::xWindow() const {
  GdkWindow* window = gtk_widget_get_window(window_);
  return window && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
}

Ref<Window> GtkSettingsWidgets::makeWindow(const UserInterfaceObject& description) {
  Ref<GtkSettingsWindow> window = make<GtkSettingsWindow>(description);
  // Stores a plain pointer; the returned Ref is what keeps the window alive. A second window of
  // the same name takes over the entry.
  windows_[description.name] = window.get();
  return window;
}

Ref<TextField> GtkSettingsWidgets::makeTextField(const UserInterfaceObject& description) {
  Ref<GtkMessageField> field = make<GtkMessageField>(description);
  // With no window of that name the field is still returned, but is shown nowhere.
  if (auto window = windows_.find(description.window); window != windows_.end()) window->second->add(field);
  return field;
}

Ref<Object> GtkSettingsWidgets::makeControl(const UserInterfaceObject& description) {
  // Each control gets its own copy of the function and so does not depend on the factory
  // afterwards.
  Ref<GtkSettingsControl> control = make<GtkSettingsControl>(description, use_);
  if (auto window = windows_.find(description.window); window != windows_.end()) window->second->add(control);
  return control;
}

}  // namespace platform::lnx
