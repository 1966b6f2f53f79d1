// A small Swing form for end-to-end tests: three text fields in Tab order. Commands on standard
// input: "dump" prints "field <name> <text>" (percent-encoded UTF-8) for each field, then "end";
// "active" prints "active 1" once the frame has the keyboard focus, else "active 0"; "focus"
// prints "focus <name>" of the field with the focus ("focus none" without); "quit".
// Ctrl+S saves: "saved <first> <second> <third>" (percent-encoded), the fields emptied and the
// focus back on the first. Arguments: --title <text>.
import java.awt.GridLayout;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import javax.swing.JFrame;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;

public class SwingForm {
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

    public static void main(String[] args) throws Exception {
        String title = "Quorvane Swing Form";
        for (int i = 0; i + 1 < args.length; ++i) {
            if (args[i].equals("--title")) {
                title = args[i + 1];
            }
        }
        final String frameTitle = title;
        final JFrame frame = new JFrame(frameTitle);
        final JTextField[] fields = {new JTextField(20), new JTextField(20), new JTextField(20)};
        final String[] names = {"first", "second", "third"};
        SwingUtilities.invokeAndWait(() -> {
            frame.setLayout(new GridLayout(3, 1));
            for (JTextField f : fields) {
                frame.add(f);
            }
            frame.getRootPane().getInputMap(javax.swing.JComponent.WHEN_IN_FOCUSED_WINDOW).put(
                javax.swing.KeyStroke.getKeyStroke("control S"), "save");
            frame.getRootPane().getActionMap().put("save", new javax.swing.AbstractAction() {
                @Override
                public void actionPerformed(java.awt.event.ActionEvent e) {
                    StringBuilder line = new StringBuilder("saved");
                    for (JTextField f : fields) {
                        line.append(' ').append(encode(f.getText()));
                        f.setText("");
                    }
                    System.out.println(line);
                    System.out.flush();
                    fields[0].requestFocusInWindow();
                }
            });
            frame.setDefaultCloseOperation(JFrame.EXIT_ON_CLOSE);
            frame.setBounds(60, 60, 360, 160);
            frame.setVisible(true);
        });
        System.out.println("ready");
        System.out.flush();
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
                    for (int i = 0; i < fields.length; ++i) {
                        answer.append("field ").append(names[i]).append(' ')
                            .append(encode(fields[i].getText())).append('\n');
                    }
                    answer.append("end\n");
                } else if (command.equals("focus")) {
                    String focused = "none";
                    for (int i = 0; i < fields.length; ++i) {
                        if (fields[i].isFocusOwner()) {
                            focused = names[i];
                        }
                    }
                    answer.append("focus ").append(focused).append('\n');
                } else if (command.equals("active")) {
                    answer.append("active ").append(frame.isFocused() ? 1 : 0).append('\n');
                }
            });
            System.out.print(answer);
            System.out.flush();
        }
        System.exit(0);
    }
}
