// A Swing text editor for end-to-end tests that, like a real editor, works on every key: each
// change of the text re-marks every occurrence of the word under the caret, recounts the lines
// and words into the status line and repaints the whole page, so that the program's input
// threads fall behind a fast typist the way real editors do.
// Commands on standard input: "dump" prints "text <text>" (percent-encoded UTF-8); "clear" empties
// the text; "active" prints "active 1" once the frame has the keyboard focus, else "active 0";
// "quit". Ctrl+S prints "saved <text>" (percent-encoded) and empties the text; Alt+F prints
// "menu file". Arguments: --title <text>.
import java.awt.BorderLayout;
import java.awt.Color;
import java.awt.Font;
import java.awt.event.KeyEvent;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import javax.swing.AbstractAction;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JMenu;
import javax.swing.JMenuBar;
import javax.swing.JScrollPane;
import javax.swing.JTextArea;
import javax.swing.KeyStroke;
import javax.swing.SwingUtilities;
import javax.swing.event.DocumentEvent;
import javax.swing.event.DocumentListener;
import javax.swing.event.MenuEvent;
import javax.swing.event.MenuListener;
import javax.swing.text.BadLocationException;
import javax.swing.text.DefaultHighlighter;
import javax.swing.text.Highlighter;

public class SwingEditor {
    private static String encode(String text) {
        StringBuilder out = new StringBuilder();
        for (byte b : text.getBytes(StandardCharsets.UTF_8)) {
            int c = b & 0xff;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                out.append((char) c);
            } else {
                out.append(String.format("%%%02X", c));
            }
        }
        return out.toString();
    }

    private static void println(String line) {
        synchronized (System.out) {
            System.out.println(line);
            System.out.flush();
        }
    }

    // The per-key work of an editor: mark the word around the caret everywhere in the text.
    private static void remark(JTextArea area, JLabel status) {
        Highlighter highlighter = area.getHighlighter();
        highlighter.removeAllHighlights();
        String text = area.getText();
        int caret = Math.min(area.getCaretPosition(), text.length());
        int start = caret;
        while (start > 0 && Character.isLetterOrDigit(text.charAt(start - 1))) {
            --start;
        }
        String word = text.substring(start, caret);
        int words = 0;
        int lines = 1;
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '\n') {
                ++lines;
            }
            if (Character.isLetterOrDigit(c) && (i == 0 || !Character.isLetterOrDigit(text.charAt(i - 1)))) {
                ++words;
            }
        }
        if (!word.isEmpty()) {
            Highlighter.HighlightPainter painter =
                new DefaultHighlighter.DefaultHighlightPainter(new Color(255, 240, 160));
            for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                try {
                    highlighter.addHighlight(at, at + word.length(), painter);
                } catch (BadLocationException e) {
                    break;
                }
            }
        }
        status.setText("Lines " + lines + "  Words " + words + "  Characters " + text.length());
        area.repaint();
    }

    public static void main(String[] args) throws Exception {
        String title = "Quorvane Swing Editor";
        for (int i = 0; i + 1 < args.length; ++i) {
            if (args[i].equals("--title")) {
                title = args[i + 1];
            }
        }
        final String frameTitle = title;
        final JFrame frame = new JFrame(frameTitle);
        final JTextArea area = new JTextArea(24, 60);
        final JLabel status = new JLabel(" ");
        SwingUtilities.invokeAndWait(() -> {
            area.setFont(new Font(Font.MONOSPACED, Font.PLAIN, 13));
            area.setLineWrap(true);
            area.getDocument().addDocumentListener(new DocumentListener() {
                @Override
                public void insertUpdate(DocumentEvent e) {
                    SwingUtilities.invokeLater(() -> remark(area, status));
                }
                @Override
                public void removeUpdate(DocumentEvent e) {
                    SwingUtilities.invokeLater(() -> remark(area, status));
                }
                @Override
                public void changedUpdate(DocumentEvent e) {}
            });
            JMenuBar bar = new JMenuBar();
            JMenu file = new JMenu("File");
            file.setMnemonic(KeyEvent.VK_F);
            file.addMenuListener(new MenuListener() {
                @Override
                public void menuSelected(MenuEvent e) {
                    println("menu file");
                    SwingUtilities.invokeLater(() -> {
                        file.setSelected(false);
                        file.setPopupMenuVisible(false);
                        bar.getSelectionModel().clearSelection();
                        area.requestFocusInWindow();
                    });
                }
                @Override
                public void menuDeselected(MenuEvent e) {}
                @Override
                public void menuCanceled(MenuEvent e) {}
            });
            bar.add(file);
            frame.setJMenuBar(bar);
            frame.getRootPane().getInputMap(JComponent.WHEN_IN_FOCUSED_WINDOW)
                .put(KeyStroke.getKeyStroke("control S"), "save");
            frame.getRootPane().getActionMap().put("save", new AbstractAction() {
                @Override
                public void actionPerformed(java.awt.event.ActionEvent e) {
                    println("saved " + encode(area.getText()));
                    area.setText("");
                }
            });
            frame.setLayout(new BorderLayout());
            frame.add(new JScrollPane(area), BorderLayout.CENTER);
            frame.add(status, BorderLayout.SOUTH);
            frame.setDefaultCloseOperation(JFrame.EXIT_ON_CLOSE);
            frame.setBounds(40, 40, 640, 480);
            frame.setVisible(true);
            area.requestFocusInWindow();
        });
        println("ready");
        BufferedReader in =
            new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String line;
        while ((line = in.readLine()) != null) {
            final String command = line.trim();
            if (command.equals("quit")) {
                break;
            }
            final StringBuilder answer = new StringBuilder();
            SwingUtilities.invokeAndWait(() -> {
                if (command.equals("dump")) {
                    answer.append("text ").append(encode(area.getText()));
                } else if (command.equals("clear")) {
                    area.setText("");
                    answer.append("cleared");
                } else if (command.equals("active")) {
                    answer.append("active ").append(frame.isFocused() ? 1 : 0);
                }
            });
            if (answer.length() > 0) {
                println(answer.toString());
            }
        }
        System.exit(0);
    }
}
