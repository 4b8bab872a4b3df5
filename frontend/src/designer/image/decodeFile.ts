/** Decodes a file into a picture through a temporary URL; the URL is handed back for release. */
export function decodeFile(file: File): { url: string; loaded: Promise<HTMLImageElement> } {
  const url = URL.createObjectURL(file);
  const loaded = new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('This file could not be read as a picture.'));
    image.src = url;
  });
  return { url, loaded };
}
